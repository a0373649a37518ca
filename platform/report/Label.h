#pragma once
#include "TextElement.h"

namespace nemra::report {

// A fixed text. With auto size (the default) the caption is never cut: it runs past its box
// from the edge its alignment anchors (a right-aligned label grows to the left). Without
// it the caption is wrapped to the box when word wrap is on.
class Label : public TextElement
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    explicit Label(Band *band, const QString &caption = {});
    Kind kind() const override { return Kind::Label; }

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

private:
    QString m_caption;
    bool m_autoSize = true;
};

} // namespace nemra::report
