"""Writing the files a generator makes: each scene or template carries a mark naming its generator
(the top-level "generatedBy", which the scene loader accepts and ignores), and every generator
takes `--out DIR` to write its files under DIR, at the paths they have in the repository, instead
of into the repository itself (tools/check_generated.py compares the two).
"""
import argparse
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def output_root(description):
    """Reads the generator's command line; returns the folder the repository's paths are taken from."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--out", metavar="DIR", default=ROOT,
                        help="write the files under DIR (at their paths in the repository) instead of into the repository")
    return os.path.abspath(parser.parse_args().out)


def mark(generator):
    return "tools/%s: generated, do not edit by hand" % os.path.basename(generator)


def write_json(root, rel, data, generator, compact=False):
    """Writes `data` (a scene or a template) to root/rel with the generator's mark as its first key."""
    assert "generatedBy" not in data
    out = os.path.join(root, rel)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        if compact:
            json.dump(dict(generatedBy=mark(generator), **data), f, separators=(",", ":"))
        else:
            json.dump(dict(generatedBy=mark(generator), **data), f, indent=1)
        f.write("\n")
    print("wrote", rel)
    return out


def write_text(root, rel, text):
    out = os.path.join(root, rel)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        f.write(text)
    return out
