#include "DBCalc.h"

#include "Group.h"

namespace nemra::report {

DBCalc::DBCalc(Band *band, const QString &dataField)
    : TextElement(band)
    , m_dataField(dataField)
{
}

} // namespace nemra::report
