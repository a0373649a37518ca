/*
 * Creates a group's two bands and finds its nesting level by searching the report's list on each
 * call; a group not in that list gets -1.
 */
#include "Group.h"

#include "Band.h"
#include "Report.h"

namespace nemra::report {

Group::Group(Report *report, const QString &breakField)
    : QObject(report)
    , m_report(report)
    , m_breakField(breakField)
    , m_header(new Band(Band::Type::GroupHeader, this, this))
    , m_footer(new Band(Band::Type::GroupFooter, this, this))
{
}

int Group::level() const
{
    return int(m_report->groups().indexOf(const_cast<Group *>(this)));
}

} // namespace nemra::report
