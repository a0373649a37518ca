#pragma once
#include <QObject>
#include <QString>

namespace nemra::report {

class Band;
class Report;

// Rows that share the value of a break field, with a header band before them and a
// footer band after. Groups nest in the order the report added them (the first is the
// outermost); a break of an outer group breaks every group inside it.
//
// keepTogether: when the whole group does not fit in what is left of the page, it starts
// on the next page (a group longer than a page is split). reprintHeaderOnNewPage: when the
// group continues on a new page, its header is printed again at the top.
class Group : public QObject
{
    Q_OBJECT
public:
    Report *report() const { return m_report; }
    // 0 for the outermost group.
    int level() const;

    QString breakField() const { return m_breakField; }
    void setBreakField(const QString &field) { m_breakField = field; }
    bool keepTogether() const { return m_keepTogether; }
    void setKeepTogether(bool on) { m_keepTogether = on; }
    bool reprintHeaderOnNewPage() const { return m_reprintHeader; }
    void setReprintHeaderOnNewPage(bool on) { m_reprintHeader = on; }

    Band *header() const { return m_header; }
    Band *footer() const { return m_footer; }

private:
    friend class Report;
    Group(Report *report, const QString &breakField);

    Report *m_report;
    QString m_breakField;
    bool m_keepTogether = false;
    bool m_reprintHeader = false;
    Band *m_header;
    Band *m_footer;
};

} // namespace nemra::report
