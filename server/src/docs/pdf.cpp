/*
 * Renders flowing PDF pages with cairo and pango into an in-memory string. Impl holds the cairo
 * surface and context plus a vertical cursor y. Each drawing call measures its block, calls ensure
 * to start a new page when the block would cross the bottom margin, draws at the cursor and then
 * advances it. Cairo writes its output through the stream callback into bytes, and finish ends the
 * surface so those bytes are complete. No drawing call may follow finish, because the context is
 * gone by then.
 */
#include "docs/pdf.hpp"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <stdexcept>

namespace norbela::pdf {
namespace {
constexpr double kMargin = 42.0;  // points (about 15 mm)
cairo_status_t collect(void* closure, const unsigned char* data, unsigned int length) {
    // Stream callback: the closure is Impl::bytes, so each chunk cairo emits is appended there in
    // order.
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}
}  // namespace

struct Document::Impl {
    std::string bytes;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    // A4 portrait in points; y is the top of the next block and starts at the top margin.
    double width = 595.28, height = 841.89, y = kMargin;
    bool finished = false;

    // Example: 595.28 - 2 × 42 = 511.28 points in portrait.
    double usable() const { return width - 2 * kMargin; }
    void ensure(double h) {
        // The page breaks only when the block's bottom would pass height - kMargin; the new page
        // restarts y at the top margin.
        if (y + h > height - kMargin) {
            cairo_show_page(cr);
            y = kMargin;
        }
    }
    // Returns a layout the caller owns and must g_object_unref. Size and width are given in points
    // and multiplied by PANGO_SCALE for pango's units; word-char wrapping breaks inside a word
    // only when the word alone is wider than the line.
    PangoLayout* layout(const std::string& text, double size, bool bold, double w, PangoAlignment align) {
        PangoLayout* l = pango_cairo_create_layout(cr);
        PangoFontDescription* f = pango_font_description_from_string("DejaVu Sans");
        pango_font_description_set_absolute_size(f, size * PANGO_SCALE);
        if (bold) pango_font_description_set_weight(f, PANGO_WEIGHT_BOLD);
        pango_layout_set_font_description(l, f);
        pango_font_description_free(f);
        pango_layout_set_width(l, static_cast<int>(w * PANGO_SCALE));
        pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(l, align);
        pango_layout_set_text(l, text.c_str(), -1);
        return l;
    }
    // Converts the layout height back from pango units to points.
    double height_of(PangoLayout* l) {
        int w, h;
        pango_layout_get_size(l, &w, &h);
        return static_cast<double>(h) / PANGO_SCALE;
    }
    // after is the gap in points added below the block.
    void text(const std::string& t, double size, bool bold, double r, double g, double b, double after) {
        PangoLayout* l = layout(t, size, bold, usable(), PANGO_ALIGN_LEFT);
        double h = height_of(l);
        ensure(h);
        cairo_set_source_rgb(cr, r, g, b);
        cairo_move_to(cr, kMargin, y);
        pango_cairo_show_layout(cr, l);
        g_object_unref(l);
        y += h + after;
    }
};

// Swapping before the surface is created makes a landscape page 841.89 points wide.
Document::Document(bool landscape) : impl_(std::make_unique<Impl>()) {
    if (landscape) std::swap(impl_->width, impl_->height);
    impl_->surface = cairo_pdf_surface_create_for_stream(collect, &impl_->bytes, impl_->width, impl_->height);
    impl_->cr = cairo_create(impl_->surface);
}

// finish frees both objects and sets them to null, so nothing is freed twice; if finish threw, the
// surface is still freed here.
Document::~Document() {
    if (impl_->cr) cairo_destroy(impl_->cr);
    if (impl_->surface) cairo_surface_destroy(impl_->surface);
}

// Same brand colour as the table header fill.
void Document::title(const std::string& t) { impl_->text(t, 18, true, 0.0, 0.204, 0.4, 10); }
void Document::heading(const std::string& t) { impl_->text(t, 12, true, 0.1, 0.1, 0.1, 6); }
void Document::paragraph(const std::string& t, double size) { impl_->text(t, size, false, 0.1, 0.1, 0.1, 6); }
// Moves the cursor without checking page room; the next block's ensure handles any break.
void Document::space(double p) { impl_->y += p; }

void Document::keyValue(const std::string& key, const std::string& value) {
    auto& d = *impl_;
    // The key column takes 35% of the usable width (about 179 pt in portrait), with its text 6 pt
    // narrower to leave a gap; the value fills the rest.
    double kw = d.usable() * 0.35;
    PangoLayout* k = d.layout(key, 10, true, kw - 6, PANGO_ALIGN_LEFT);
    PangoLayout* v = d.layout(value, 10, false, d.usable() - kw, PANGO_ALIGN_LEFT);
    // The row advances by the taller of the two wrapped texts, so neither overlaps the next row.
    double h = std::max(d.height_of(k), d.height_of(v));
    d.ensure(h);
    cairo_set_source_rgb(d.cr, 0.1, 0.1, 0.1);
    cairo_move_to(d.cr, kMargin, d.y);
    pango_cairo_show_layout(d.cr, k);
    cairo_move_to(d.cr, kMargin + kw, d.y);
    pango_cairo_show_layout(d.cr, v);
    g_object_unref(k);
    g_object_unref(v);
    d.y += h + 4;
}

void Document::table(const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& rows,
                     const std::vector<double>& widths, const std::vector<bool>& alignRight) {
    auto& d = *impl_;
    // Lays out every cell first, so the row height is known before the page check and a row is
    // never split across pages.
    auto drawRow = [&](const std::vector<std::string>& cells, bool header) {
        std::vector<PangoLayout*> ls;
        double h = 0;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            // A missing alignRight entry means left. Cells beyond widths.size() are ignored, and
            // missing cells are drawn blank.
            bool right = i < alignRight.size() && alignRight[i];
            // Each column is its fraction of the usable width less 8 pt, which leaves 4 pt of
            // padding on each side.
            auto* l = d.layout(i < cells.size() ? cells[i] : "", 9, header, widths[i] * d.usable() - 8,
                               right ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
            h = std::max(h, d.height_of(l));
            ls.push_back(l);
        }
        // Adds 6 pt of vertical padding; text starts 3 pt below the row top.
        h += 6;
        d.ensure(h);
        if (header) {
            cairo_set_source_rgb(d.cr, 0.0, 0.204, 0.4);
            cairo_rectangle(d.cr, kMargin, d.y, d.usable(), h);
            cairo_fill(d.cr);
        }
        double x = kMargin;
        for (std::size_t i = 0; i < ls.size(); ++i) {
            if (header) cairo_set_source_rgb(d.cr, 1, 1, 1);
            else cairo_set_source_rgb(d.cr, 0.1, 0.1, 0.1);
            cairo_move_to(d.cr, x + 4, d.y + 3);
            pango_cairo_show_layout(d.cr, ls[i]);
            // Each layout is freed right after it is drawn.
            g_object_unref(ls[i]);
            x += widths[i] * d.usable();
        }
        d.y += h;
        // A thin grey rule is drawn under every row, the header included.
        cairo_set_source_rgb(d.cr, 0.8, 0.82, 0.86);
        cairo_set_line_width(d.cr, 0.5);
        cairo_move_to(d.cr, kMargin, d.y);
        cairo_line_to(d.cr, kMargin + d.usable(), d.y);
        cairo_stroke(d.cr);
    };
    drawRow(headers, true);
    for (const auto& r : rows) drawRow(r, false);
    d.y += 8;
}

std::string Document::finish() {
    auto& d = *impl_;
    if (!d.finished) {
        // The context must be destroyed before the surface is finished; cairo_surface_finish
        // flushes the remaining output through collect.
        cairo_destroy(d.cr);
        d.cr = nullptr;
        cairo_surface_finish(d.surface);
        if (cairo_surface_status(d.surface) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("pdf: échec cairo");
        cairo_surface_destroy(d.surface);
        d.surface = nullptr;
        d.finished = true;
    }
    // Later calls skip the block and return the same bytes.
    return d.bytes;
}

}  // namespace norbela::pdf
