#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>
#include <vector>

#include "core/tray_rules.h"
#include "platform/linux/handles.h"

namespace velmaro {

// The application icon's PNG files, embedded at build time, smallest first.
struct IconFile {
  const unsigned char* data;
  std::size_t size;
};
extern const IconFile kAppIconFiles[];
extern const std::size_t kAppIconFileCount;

namespace linux_host {

// The icon at each of its native sizes, as decoded pictures; empty when none decodes.
std::vector<GObjectPtr<GdkPixbuf>> app_icon_pixbufs();

// The same pictures as tightly packed 8-bit RGBA, for the tray's pixel rules.
std::vector<RgbaImage> app_icon_rgba();

RgbaImage rgba_of(GdkPixbuf* pixbuf);
GObjectPtr<GdkPixbuf> pixbuf_of(const RgbaImage& image);

}  // namespace linux_host
}  // namespace velmaro
