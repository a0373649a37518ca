/*
 * Holds which engine text an element prints and builds the page-number ones from the numbers
 * passed in.
 */
#include "SystemVariable.h"

namespace nemra::report {

SystemVariable::SystemVariable(Band *band, Variable variable)
    : TextElement(band)
    , m_variable(variable)
{
}

QString SystemVariable::pageText(Variable variable, int page, int pageCount)
{
    const QString count = pageCount < 0 ? QStringLiteral("?") : QString::number(pageCount);
    switch (variable) {
    case Variable::PageNumber:
        return QString::number(page);
    case Variable::PageCount:
        return count;
    // Page 3 with a count of -1 reads "Página 3 de ?".
    case Variable::PageNofM:
        return QStringLiteral("Página %1 de %2").arg(page).arg(count);
    // Not a page text, so the caller gets a null string.
    case Variable::PrintDateTime:
        break;
    }
    return {};
}

} // namespace nemra::report
