/*
 * Cuts the text back to the limit after each textChanged and whenever the limit is set.
 */
#include "vmolite/widgets/kliterichtexteditor.h"

#include <QTextCursor>

KLiteRichTextEditor::KLiteRichTextEditor(QWidget* parent, bool plainText)
    : QTextEdit(parent)
{
    setAcceptRichText(!plainText);
    connect(this, &QTextEdit::textChanged, this, &KLiteRichTextEditor::enforceMaxLength);
}

void KLiteRichTextEditor::setMaxLength(int length)
{
    m_maxLength = qMax(0, length);
    enforceMaxLength();
}

int KLiteRichTextEditor::maxLength() const
{
    return m_maxLength;
}

void KLiteRichTextEditor::enforceMaxLength()
{
    if (m_maxLength <= 0)
        return;
    const QString text = toPlainText();
    if (text.size() <= m_maxLength)
        return;
    {
        // Keeps setPlainText from re-entering here; the signal emitted below does re-enter, but
        // finds the text short enough and returns.
        const QSignalBlocker blocker(this);
        setPlainText(text.left(m_maxLength));
        // setPlainText puts the cursor at the start.
        moveCursor(QTextCursor::End);
    }
    Q_EMIT textChanged();
}
