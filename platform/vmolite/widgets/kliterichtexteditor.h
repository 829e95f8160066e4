#pragma once

#include <QTextEdit>

// The suite's free-text editor: plain text with a placeholder and an
// optional limit of characters.
class KLiteRichTextEditor : public QTextEdit
{
    Q_OBJECT

public:
    // `plainText`: pasted rich text arrives as plain text.
    explicit KLiteRichTextEditor(QWidget* parent = nullptr, bool plainText = true);

    // 0: no limit. Longer input is cut back to the limit as it is typed.
    void setMaxLength(int length);
    int maxLength() const;

private:
    void enforceMaxLength();

    int m_maxLength = 0;
};
