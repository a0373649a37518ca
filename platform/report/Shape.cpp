/*
 * Constructs a rectangle element on a band; ReportElement does the attaching.
 */
#include "Shape.h"

namespace nemra::report {

Shape::Shape(Band *band)
    : ReportElement(band)
{
}

} // namespace nemra::report
