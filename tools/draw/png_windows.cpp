// PNG on Windows through the Windows Imaging Component, which every
// Windows has: libpng is not there to link.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <cstdio>

#include "tools/draw/png.h"

namespace orvantis::draw {

namespace {

// An interface pointer, released when it goes out of scope.
template <class T>
class Com {
public:
    Com() = default;
    ~Com()
    {
        if (p_ != nullptr)
            p_->Release();
    }
    // A copy would release the same reference twice.
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    // For calls that fill in a new pointer. It does not release one already held, so it is meant
    // for an empty Com.
    T** out() { return &p_; }

private:
    T* p_ = nullptr;
};

// COM for this thread, for as long as the encoding takes.
class ComScope {
public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope()
    {
        // Each successful CoInitializeEx, S_FALSE included, needs its own CoUninitialize.
        // RPC_E_CHANGED_MODE is a failure code, so the COM that the thread already had is left
        // alone.
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    // A thread that has COM in the other model can use it as it is.
    bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
    HRESULT result() const { return result_; }

private:
    HRESULT result_;
};

std::string Reason(const char* step, HRESULT result)
{
    char text[96];
    std::snprintf(text, sizeof text, "cannot encode the picture (%s: HRESULT 0x%08lx)", step,
                  static_cast<unsigned long>(result));
    return text;
}

// The encoded bytes that the stream holds.
HRESULT Bytes(IStream* stream, std::vector<unsigned char>& bytes)
{
    // The length comes from Stat and not from the memory block, whose allocated size can exceed
    // what was written to the stream.
    STATSTG stat{};
    HGLOBAL memory = nullptr;
    HRESULT result;
    if (FAILED(result = stream->Stat(&stat, STATFLAG_NONAME)) || FAILED(result = GetHGlobalFromStream(stream, &memory)))
        return result;
    const void* data = GlobalLock(memory);
    if (data == nullptr)
        return HRESULT_FROM_WIN32(GetLastError());
    const auto* first = static_cast<const unsigned char*>(data);
    // Copied while the block is locked, as the block goes away with the stream.
    bytes.assign(first, first + stat.cbSize.QuadPart);
    GlobalUnlock(memory);
    return S_OK;
}

// Rows of 8-bit blue, green, red as PNG; step names what failed.
HRESULT Encode(std::vector<BYTE>& bgr, UINT width, UINT height, std::vector<unsigned char>& bytes, const char*& step)
{
    // These release in reverse order when Encode returns by any path, which is before the ComScope
    // in EncodePng closes COM.
    Com<IWICImagingFactory> factory;
    Com<IStream> stream;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    Com<IPropertyBag2> options;
    HRESULT result;
    // step is set ahead of each call or group of calls, so on a failed return it still names the
    // one that failed.
    step = "CoCreateInstance";
    if (FAILED(result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out()))))
        return result;
    step = "CreateStreamOnHGlobal";
    // TRUE ties the memory block to the stream: the last release of the stream frees it.
    if (FAILED(result = CreateStreamOnHGlobal(nullptr, TRUE, stream.out())))
        return result;
    step = "CreateEncoder";
    if (FAILED(result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())) ||
        FAILED(result = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)))
        return result;
    step = "CreateNewFrame";
    if (FAILED(result = encoder->CreateNewFrame(frame.out(), options.out())) ||
        FAILED(result = frame->Initialize(options.get())) || FAILED(result = frame->SetSize(width, height)))
        return result;
    step = "SetPixelFormat";
    // SetPixelFormat reads the wanted format from this variable and writes the accepted one back.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(result = frame->SetPixelFormat(&format)))
        return result;
    // The encoder may offer another format in its place: 8-bit RGB only.
    if (!IsEqualGUID(format, GUID_WICPixelFormat24bppBGR))
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    step = "WritePixels";
    // The stride is width * 3 with no padding, matching how EncodePng packs the rows: 10 pixels
    // take 30 bytes.
    if (FAILED(result = frame->WritePixels(height, width * 3, static_cast<UINT>(bgr.size()), bgr.data())))
        return result;
    step = "Commit";
    // The frame has to be committed before the encoder, and both before the stream holds a
    // complete PNG to read.
    if (FAILED(result = frame->Commit()) || FAILED(result = encoder->Commit()))
        return result;
    step = "the stream";
    return Bytes(stream.get(), bytes);
}

}  // namespace

std::vector<unsigned char> EncodePng(const Raster& raster, std::string& error)
{
    // Set before any work so that the early return has a reason. It also stays set on success, so
    // the sign of failure is an empty result.
    error = "cannot encode the picture";
    if (raster.width <= 0 || raster.height <= 0)
        return {};
    std::vector<BYTE> bgr(raster.pixels.size() * 3);
    for (std::size_t i = 0; i < raster.pixels.size(); i++) {
        // The 24bppBGR format stores blue first: 0x112233 becomes 33, 22, 11.
        bgr[3 * i] = static_cast<BYTE>(raster.pixels[i]);
        bgr[3 * i + 1] = static_cast<BYTE>(raster.pixels[i] >> 8);
        bgr[3 * i + 2] = static_cast<BYTE>(raster.pixels[i] >> 16);
    }
    ComScope com;
    if (!com.usable()) {
        error = Reason("CoInitializeEx", com.result());
        return {};
    }
    std::vector<unsigned char> bytes;
    const char* step = "";
    const HRESULT result =
        Encode(bgr, static_cast<UINT>(raster.width), static_cast<UINT>(raster.height), bytes, step);
    if (FAILED(result)) {
        error = Reason(step, result);
        return {};
    }
    return bytes;
}

}  // namespace orvantis::draw
