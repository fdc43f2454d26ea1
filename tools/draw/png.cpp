/*
 * Turns a raster into PNG bytes held in memory, with libpng doing the encoding. EncodePng unpacks
 * the pixels to RGB bytes and row pointers, and Encode drives libpng over them. One Encoding
 * serves as both the error pointer and the write pointer, so the callbacks put the output and any
 * failure text where EncodePng can read them after Encode returns.
 */
#include "tools/draw/png.h"

#include <png.h>

#include <csetjmp>

namespace orvantis::draw {

namespace {

struct Encoding {
    std::vector<unsigned char> bytes;
    std::string error;
};

void OnError(png_structp png, png_const_charp message)
{
    // Stored before the jump, since longjmp abandons the rest of this call; libpng requires an
    // error handler that does not return.
    static_cast<Encoding*>(png_get_error_ptr(png))->error = message;
    std::longjmp(png_jmpbuf(png), 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* encoding = static_cast<Encoding*>(png_get_io_ptr(png));
    encoding->bytes.insert(encoding->bytes.end(), data, data + length);
}

void OnFlush(png_structp) {}

// libpng reports errors by longjmp: nothing in this frame has a
// destructor, and the rows are made by the caller.
bool Encode(Encoding& encoding, std::vector<png_bytep>& rows, int width, int height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoding, OnError, OnWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // A libpng error in the calls below comes back here as a nonzero setjmp, so one branch frees
    // both structures.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &encoding, OnWrite, OnFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<unsigned char> EncodePng(const Raster& raster, std::string& error)
{
    const auto width = static_cast<std::size_t>(raster.width);
    std::vector<png_byte> rgb(raster.pixels.size() * 3);
    for (std::size_t i = 0; i < raster.pixels.size(); i++) {
        // 0x112233 becomes the bytes 11, 22, 33: the cast keeps the low eight bits of each shift.
        rgb[3 * i] = static_cast<png_byte>(raster.pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<png_byte>(raster.pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<png_byte>(raster.pixels[i]);
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(raster.height));
    for (std::size_t y = 0; y < rows.size(); y++)
        rows[y] = rgb.data() + y * width * 3;
    Encoding encoding;
    // Stands when the size is refused or libpng gives no message of its own.
    encoding.error = "cannot encode the picture";
    if (raster.width <= 0 || raster.height <= 0 || !Encode(encoding, rows, raster.width, raster.height)) {
        error = encoding.error;
        return {};
    }
    return std::move(encoding.bytes);
}

}  // namespace orvantis::draw
