/*
 * Decodes the embedded application icon files into GdkPixbuf pictures and converts between pixbufs
 * and packed RGBA buffers. app_icon_pixbufs reads each embedded file through an in-memory stream
 * and skips any that fail to decode. app_icon_rgba runs each result through rgba_of, and pixbuf_of
 * builds a pixbuf back from an RgbaImage.
 */
#include "platform/linux/icon.h"

#include <gio/gio.h>

#include <cstring>

#include "core/log.h"

namespace velmaro::linux_host {

std::vector<GObjectPtr<GdkPixbuf>> app_icon_pixbufs() {
  std::vector<GObjectPtr<GdkPixbuf>> pixbufs;
  for (std::size_t i = 0; i < kAppIconFileCount; ++i) {
    // The stream reads the embedded bytes in place, and the nullptr destroy function means it
    // never frees them.
    auto stream = adopt(g_memory_input_stream_new_from_data(kAppIconFiles[i].data,
                                                            static_cast<gssize>(kAppIconFiles[i].size), nullptr));
    GErrorSlot error;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream(G_INPUT_STREAM(stream.get()), nullptr, error.out());
    if (pixbuf == nullptr) {
      log_failure("reading the application icon", error.message());
      // A file that does not decode is logged and skipped, so the result may hold fewer pictures
      // than there are files.
      continue;
    }
    pixbufs.push_back(adopt(pixbuf));
  }
  return pixbufs;
}

RgbaImage rgba_of(GdkPixbuf* pixbuf) {
  // A picture that already has alpha is shared through an extra reference; one without alpha
  // becomes an opaque copy, so every row read below has 4 bytes per pixel.
  GObjectPtr<GdkPixbuf> with_alpha =
      gdk_pixbuf_get_has_alpha(pixbuf) != FALSE ? retain(pixbuf) : adopt(gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0));
  RgbaImage image;
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(with_alpha.get()));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(with_alpha.get()));
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(with_alpha.get()));
  const guint8* pixels = gdk_pixbuf_read_pixels(with_alpha.get());
  image.pixels.resize(std::size_t{image.width} * image.height * 4);
  for (std::uint32_t row = 0; row < image.height; ++row) {
    // Copies row by row because the pixbuf's rowstride may pad each row; e.g. width 30 packs 120
    // bytes per row even when the stride is 124.
    std::memcpy(&image.pixels[std::size_t{row} * image.width * 4], pixels + row * stride, std::size_t{image.width} * 4);
  }
  return image;
}

std::vector<RgbaImage> app_icon_rgba() {
  std::vector<RgbaImage> images;
  for (const auto& pixbuf : app_icon_pixbufs()) images.push_back(rgba_of(pixbuf.get()));
  return images;
}

GObjectPtr<GdkPixbuf> pixbuf_of(const RgbaImage& image) {
  // g_bytes_new copies the pixels, so the pixbuf does not depend on the lifetime of image.
  GBytes* bytes = g_bytes_new(image.pixels.data(), image.pixels.size());
  auto pixbuf = adopt(gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                                static_cast<int>(image.height), static_cast<int>(image.width) * 4));
  // The pixbuf holds its own reference to the bytes, so this one is dropped.
  g_bytes_unref(bytes);
  return pixbuf;
}

}  // namespace velmaro::linux_host
