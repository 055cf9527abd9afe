// The stb_image decoder, compiled once for the whole game: PNG and JPEG from memory only (the
// interface reads its picture files itself). A file of its own keeps its few thousand lines out
// of the sources that merely call it.

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
