#pragma once

class QPainter;

namespace nemra::report {

class Document;

// Draws a page of a document on any painter: the sheet's top-left corner at the painter's
// origin, at the device's own resolution times `zoom` (1 = actual size).
class PageRenderer
{
public:
    static void render(QPainter &painter, const Document &document, int pageIndex, double zoom = 1.0);
};

} // namespace nemra::report
