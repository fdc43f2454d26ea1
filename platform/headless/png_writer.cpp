/*
 * Turns a window's pixels into a PNG file. write_png repacks them into three bytes each, encode
 * has libpng append the finished image to a string, and SaveFileSafely puts that string on disk.
 * Failures come back as text and success as an empty string.
 */
#include "platform/headless/png_writer.h"

#include <csetjmp>
#include <png.h>
#include <string>
#include <vector>

#include "platform/save.h"

namespace orvantis::headless {

namespace {

// libpng does not allow an error handler to return. The message is stored first, then the jump
// lands at the setjmp in encode.
void on_png_error(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    std::longjmp(png_jmpbuf(png), 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// A string needs no flushing, but with a null function libpng would fall back on its own, which
// expects a stdio stream.
void flush_nothing(png_structp) {}

// libpng reports errors by longjmp: nothing with a destructor may live in
// this frame.
bool encode(std::string* out, const std::vector<png_bytep>& rows, int width, int height, std::string& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // An error in any libpng call below comes back here as a second, nonzero return of setjmp, so
    // this one branch frees both structures.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, append_bytes, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string write_png(const std::string& path, platform::PixelView pixels) {
    if (pixels.width <= 0 || pixels.height <= 0) return "the client area is empty";
    // The cast comes first so that the product is worked out in size_t and not in int.
    std::vector<png_byte> rgb(static_cast<std::size_t>(pixels.width) * pixels.height * 3);
    for (std::size_t i = 0; i < static_cast<std::size_t>(pixels.width) * pixels.height; ++i) {
        const std::uint32_t p = pixels.pixels[i];
        // The pixel 0x00112233 becomes the bytes 11, 22, 33, the order PNG wants.
        rgb[3 * i] = static_cast<png_byte>(p >> 16);
        rgb[3 * i + 1] = static_cast<png_byte>(p >> 8);
        rgb[3 * i + 2] = static_cast<png_byte>(p);
    }
    std::vector<png_bytep> rows(pixels.height);
    // The rows point into rgb, which must not change size until encode is done. At a width of 342,
    // row 2 starts at byte 2052.
    for (int y = 0; y < pixels.height; ++y) rows[y] = rgb.data() + static_cast<std::size_t>(y) * pixels.width * 3;

    // Encoded in memory, then saved whole as every file is.
    std::string bytes;
    // This text stands if libpng fails without giving a message of its own.
    std::string error = "cannot encode the image";
    if (!encode(&bytes, rows, pixels.width, pixels.height, error)) return path + ": " + error;
    char reason[256] = "";
    // SAVE_BINARY matters: as text, each byte 10 in the image would gain a 13.
    if (SaveFileSafely(path.c_str(), bytes.data(), bytes.size(), SAVE_BINARY, reason, sizeof reason) != SAVE_DONE)
        return path + ": " + reason;
    return "";
}

}  // namespace orvantis::headless
