#include "DBText.h"

#include "Group.h"

namespace nemra::report {

DBText::DBText(Band *band, const QString &dataField)
    : TextElement(band)
    , m_dataField(dataField)
{
}

} // namespace nemra::report
