#include "platform/headless/png_writer.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <png.h>
#include <vector>

namespace orvantis::headless {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void on_png_error(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    std::longjmp(png_jmpbuf(png), 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: nothing with a destructor may live in
// this frame.
bool encode(std::FILE* file, const std::vector<png_bytep>& rows, int width, int height, std::string& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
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
    std::vector<png_byte> rgb(static_cast<std::size_t>(pixels.width) * pixels.height * 3);
    for (std::size_t i = 0; i < static_cast<std::size_t>(pixels.width) * pixels.height; ++i) {
        const std::uint32_t p = pixels.pixels[i];
        rgb[3 * i] = static_cast<png_byte>(p >> 16);
        rgb[3 * i + 1] = static_cast<png_byte>(p >> 8);
        rgb[3 * i + 2] = static_cast<png_byte>(p);
    }
    std::vector<png_bytep> rows(pixels.height);
    for (int y = 0; y < pixels.height; ++y) rows[y] = rgb.data() + static_cast<std::size_t>(y) * pixels.width * 3;

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return path + ": " + std::strerror(errno);
    std::string error = "cannot encode the image";
    if (!encode(file.get(), rows, pixels.width, pixels.height, error)) return path + ": " + error;
    if (std::fclose(file.release()) != 0) return path + ": " + std::strerror(errno);
    return "";
}

}  // namespace orvantis::headless
