/*
 * Turns an SVG string into PNG bytes. librsvg parses it into a handle, and its intrinsic pixel
 * size is scaled down to fit `max_side`. cairo then draws it onto an ARGB surface of that size,
 * and the surface is streamed into a string. Each library object is held by a unique_ptr with a
 * matching deleter, so every early return frees whatever was made before it. Without librsvg, both
 * functions only report that PNG output is absent.
 */
#include "map/svg_png.h"

#ifdef OSTREVANE_HAVE_RSVG
#include <cairo.h>
#include <librsvg/rsvg.h>
#endif

#include <algorithm>
#include <cmath>
#include <memory>

namespace ostrevane::map {

#ifdef OSTREVANE_HAVE_RSVG

namespace {

struct GObjectUnref {
  void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceDestroy {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
  void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

// cairo's write callback: `closure` is the std::string given to cairo_surface_write_to_png_stream,
// each chunk is appended to it, and it never reports a failure.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool png_rendering_available() noexcept { return true; }

std::expected<std::string, std::string> render_svg_to_png(std::string_view svg, int max_side) {
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, GObjectUnref> handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
  if (!handle) {
    // The GError may be left null. Its message is copied into a std::string before the error is
    // freed.
    std::string message = error != nullptr ? error->message : "not an SVG document";
    if (error != nullptr) g_error_free(error);
    return std::unexpected("parse the SVG: " + message);
  }
  gdouble width = 0.0;
  gdouble height = 0.0;
  // `!(width > 0.0)` also rejects NaN, which a `width <= 0.0` test would let through.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) || !(width > 0.0) ||
      !(height > 0.0)) {
    return std::unexpected(std::string("the SVG has no size in pixels"));
  }
  // The scale never exceeds 1, so a picture is only ever shrunk. For example, a 2496 × 1300 SVG
  // with max_side 1024 gets scale ≈ 0.410 and becomes 1024 × 533.
  const double scale = std::min(1.0, max_side / std::max(width, height));
  // At least one pixel each way, so even a very thin picture gets a surface.
  const int w = std::max(1, static_cast<int>(std::lround(width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(height * scale)));
  std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return std::unexpected(std::string("cannot make a picture of ") + std::to_string(w) + " × " +
                           std::to_string(h) + " pixels");
  }
  std::unique_ptr<cairo_t, ContextDestroy> cairo(cairo_create(surface.get()));
  // The viewport is the whole surface, so the document is fitted into exactly w × h pixels.
  const RsvgRectangle viewport{0.0, 0.0, static_cast<double>(w), static_cast<double>(h)};
  if (!rsvg_handle_render_document(handle.get(), cairo.get(), &viewport, &error)) {
    std::string message = error != nullptr ? error->message : "cannot draw it";
    if (error != nullptr) g_error_free(error);
    return std::unexpected("render the SVG: " + message);
  }
  // Pushes cairo's pending drawing into the surface before its pixels are encoded.
  cairo_surface_flush(surface.get());
  std::string png;
  if (cairo_surface_write_to_png_stream(surface.get(), append_bytes, &png) !=
      CAIRO_STATUS_SUCCESS) {
    return std::unexpected(std::string("encode the PNG"));
  }
  return png;
}

#else

bool png_rendering_available() noexcept { return false; }

std::expected<std::string, std::string> render_svg_to_png(std::string_view, int) {
  return std::unexpected(std::string("this build has no PNG output (librsvg was not found)"));
}

#endif

}  // namespace ostrevane::map
