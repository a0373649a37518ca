#pragma once
#include "TextElement.h"

namespace nemra::report {

// Texts the engine supplies: the date and time of printing (one moment per run, formatted
// with the display mask, "dd/mm/yyyy h:nn" by default) and the page number, alone, as the
// page count or as "Página N de M".
class SystemVariable : public TextElement
{
    Q_OBJECT
public:
    enum class Variable { PrintDateTime, PageNumber, PageCount, PageNofM };

    explicit SystemVariable(Band *band, Variable variable = Variable::PrintDateTime);
    Kind kind() const override { return Kind::SystemVariable; }

    Variable variable() const { return m_variable; }
    void setVariable(Variable v) { m_variable = v; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &mask) { m_displayFormat = mask; }

    // The page texts, as printed; a count below 0 is not known yet and reads "?".
    static QString pageText(Variable variable, int page, int pageCount);

private:
    Variable m_variable;
    QString m_displayFormat = QStringLiteral("dd/mm/yyyy h:nn");
};

} // namespace nemra::report
