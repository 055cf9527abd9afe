// The stb_image_write encoder (screenshots and test pictures as PNG), compiled once in a file of
// its own so that the render targets' source does not carry it.

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
