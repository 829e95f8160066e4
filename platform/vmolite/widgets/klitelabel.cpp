/*
 * Extends QLabel with a themed text colour, font shortcuts and elision at paint time. The full
 * text stays in QLabel, so text is unaffected by what fits; paintEvent works out the shortened
 * lines on each repaint from the current size and font.
 */
#include "vmolite/widgets/klitelabel.h"

#include "vmolite/widgets/kdrawhelper.h"

#include <QPainter>
#include <QPalette>
#include <QTextLayout>

KLiteLabel::KLiteLabel(QWidget* parent)
    : QLabel(parent)
{}

KLiteLabel::KLiteLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{}

void KLiteLabel::applyThemeClass(const QString& themeClass)
{
    KDrawHelper::applyThemeClass(this, themeClass);
    const QColor color =
        KDrawHelper::getColorFromTheme(themeClass, QLatin1String(KDrawHelper::Prop_TextColor));
    // A class without a text colour leaves the palette alone, so a colour from an earlier class
    // remains.
    if (color.isValid()) {
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, color);
        setPalette(colours);
    }
}

QString KLiteLabel::themeClass() const
{
    return property(KDrawHelper::kThemeClassProperty).toString();
}

void KLiteLabel::setFontPixelSize(int pixels)
{
    QFont changed = font();
    // QFont needs a pixel size above zero, so smaller values become 1.
    changed.setPixelSize(qMax(1, pixels));
    setFont(changed);
}

void KLiteLabel::setUnderline(bool underline)
{
    QFont changed = font();
    changed.setUnderline(underline);
    setFont(changed);
}

bool KLiteLabel::underline() const
{
    return font().underline();
}

void KLiteLabel::setElideMode(ElideMode mode)
{
    m_elideMode = mode;
    update();
}

void KLiteLabel::paintEvent(QPaintEvent* event)
{
    // Rich text is left to QLabel, because cutting its source as plain text could split the
    // markup.
    if (m_elideMode == ElideNone || text().isEmpty() || textFormat() == Qt::RichText) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QFontMetrics metrics(font());
    if (m_elideMode == ElideSingleLine) {
        painter.drawText(area, int(alignment()) | Qt::TextSingleLine,
                         metrics.elidedText(text(), Qt::ElideRight, area.width()));
        return;
    }
    // Lines that fit the height; the last one shown ends in "..." when text is left.
    QTextLayout layout(text(), font());
    layout.beginLayout();
    QStringList lines;
    int height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        // The first line is kept even if the label is lower than one line. With a height of 40 and
        // a line spacing of 16, two lines use 32; a third would need 48, so the second becomes the
        // last.
        if (!lines.isEmpty() && height + metrics.lineSpacing() > area.height()) {
            // The last line is joined with all the text after it, which makes it too long for the
            // width, so the elision adds the dots.
            lines.last() =
                metrics.elidedText(lines.last() + text().mid(line.textStart()), Qt::ElideRight, area.width());
            break;
        }
        lines << text().mid(line.textStart(), line.textLength()).trimmed();
        height += metrics.lineSpacing();
    }
    layout.endLayout();
    const int total = lines.size() * metrics.lineSpacing();
    int y = area.top();
    // Top alignment needs no shift. In the example above centring moves the lines down by (40 -
    // 32) / 2 = 4; qMax keeps lines taller than the area from starting above it.
    if (alignment() & Qt::AlignVCenter)
        y += qMax(0, (area.height() - total) / 2);
    else if (alignment() & Qt::AlignBottom)
        y += qMax(0, area.height() - total);
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    for (const QString& line : lines) {
        painter.drawText(QRect(area.left(), y, area.width(), metrics.lineSpacing()),
                         int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, line);
        y += metrics.lineSpacing();
    }
}
