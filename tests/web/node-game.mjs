// Runs the browser build of the game under Node, headless, with the same options as the native
// executable: for races and drives to compare against the native build in one run.
//
//   node --no-experimental-fetch tests/web/node-game.mjs --headless --ai-only --race 1
//   node --no-experimental-fetch tests/web/node-game.mjs --headless --scene Game --seconds 12 \
//       --input-script drive.input --telemetry drive.csv
//
// The game's file system lives in memory: an --input-script file is copied in before the run, and a
// --telemetry file is copied out when the run ends. The exit status is the game's.
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const here = path.dirname(fileURLToPath(import.meta.url));
const game = path.resolve(here, '..', '..', 'build', 'web', 'countersteer.js');

const args = process.argv.slice(2);
const inputs = [];
const outputs = [];
for (let i = 0; i + 1 < args.length; ++i) {
  if (args[i] === '--input-script') {
    const file = args[i + 1];
    args[i + 1] = `/inputs/${path.basename(file)}`;
    inputs.push([file, args[i + 1]]);
  } else if (args[i] === '--telemetry') {
    const file = args[i + 1];
    args[i + 1] = `/outputs/${path.basename(file)}`;
    outputs.push([args[i + 1], file]);
  }
}

const copyOut = () => {
  for (const [from, to] of outputs) {
    try {
      writeFileSync(to, globalThis.Module.FS.readFile(from));
    } catch (e) {
      console.error(`node-game: ${from} was not written (${e.message})`);
    }
  }
};

globalThis.Module = {
  arguments: args,
  locateFile: (file) => path.join(path.dirname(game), file),
  // Node has no page: the game's saves stay in memory for the run.
  preRun: [() => {
    const FS = globalThis.Module.FS;
    FS.mkdirTree('/saves');
    FS.mkdirTree('/inputs');
    FS.mkdirTree('/outputs');
    for (const [from, to] of inputs) FS.writeFile(to, readFileSync(from));
  }],
  print: (line) => {
    console.log(line);
    if (line === 'run ended') copyOut();
  },
  printErr: (line) => console.error(line),
  onExit: (status) => {
    copyOut();
    process.exitCode = status;
  },
};
// Run as a classic script at the top level, as the page runs it: there `var Module` is the object
// above (inside a CommonJS module it would be a fresh local).
globalThis.require = createRequire(game);
globalThis.__dirname = path.dirname(game);
globalThis.__filename = game;
vm.runInThisContext(readFileSync(game, 'utf8'), { filename: game });
