#include "hostact.h"

#include <QRegularExpression>

namespace {

struct Word
{
    const char* text;
    HostAct::Kind kind;
};

const Word kWords[] = {
    {"close", HostAct::Close},          {"close-host", HostAct::CloseHost},
    {"hover", HostAct::Hover},          {"wait", HostAct::Wait},
    {"click", HostAct::Click},          {"shot", HostAct::Shot},
    {"load-error", HostAct::LoadError},
};

const char kVocabulary[] =
    "--act takes close, close-host, button[:N], label:N, hover, wait, click, shot, load-error or a "
    "button's text (not \"%1\")";

bool parseOne(const QString& value, HostAct* act, QString* error)
{
    static const QRegularExpression indexed(QStringLiteral("^(button|label)(?::(\\d{1,3}))?$"));
    // "button:x" and the like mistype the indexed words; a button's text does not look like them.
    static const QRegularExpression mistyped(QStringLiteral("^(button|label):"));
    act->text = value;
    for (const Word& word : kWords) {
        if (value == QLatin1String(word.text)) {
            act->kind = word.kind;
            return true;
        }
    }
    const QRegularExpressionMatch match = indexed.match(value);
    if (match.hasMatch()) {
        act->kind = match.captured(1) == QLatin1String("label") ? HostAct::Label : HostAct::Button;
        act->index = match.captured(2).toInt();
        if (act->kind == HostAct::Label && match.captured(2).isEmpty()) {
            *error = QStringLiteral("--act label takes the label's number: label:N");
            return false;
        }
        return true;
    }
    if (value.trimmed().isEmpty() || mistyped.match(value).hasMatch()) {
        *error = QString::fromLatin1(kVocabulary).arg(value);
        return false;
    }
    act->kind = HostAct::ButtonText;
    return true;
}

} // namespace

bool HostAct::parseAll(const QStringList& values, QList<HostAct>* acts, QString* error)
{
    for (const QString& value : values) {
        HostAct act;
        if (!parseOne(value, &act, error))
            return false;
        acts->append(act);
    }
    return true;
}

QString HostAct::helpText()
{
    return QStringLiteral(
        "show, promote, workflow: play the user on the tip or dialog on screen (repeatable, in order; an "
        "act that ends its tip moves on to the next tip that comes up). close: the close button of a "
        "toast, text link, dialog or questionnaire (a widget tip's window: Escape on its open pop-up, "
        "else the window closes; a web page: the page closes its view). close-host: the host window "
        "closes, and what it holds with it. button[:N]: the N-th operation button from 0 (bare: the "
        "first): a toast's operation button, a text link's icon, a dialog's N-th button, the "
        "questionnaire's submit button, a window's N-th button. Any other text: the button showing it. "
        "label:N: the N-th clickable label from 0: a text link's label, the questionnaire's reason N "
        "(the last is the free-text \"others\"). hover: the mouse on a toast's hover element (under an X "
        "server the pointer itself moves onto it), so its arrow pop-up shows its picture or text. wait: "
        "wait for a tip no act played on yet (the next one). click: a click at the tip's centre. shot: "
        "take the --screenshot now. load-error: a tip's web page fails to load.");
}
