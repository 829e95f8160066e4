#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One thing the user does to the tip or dialog on screen (--act, repeatable, played in order): the same
// words in show, promote and workflow.
struct HostAct
{
    enum Kind
    {
        Close,      // the close button of the tip or dialog on screen
        CloseHost,  // the host window goes, and what it holds with it
        Button,     // the N-th operation button
        ButtonText, // the button showing this text
        Label,      // the N-th clickable label
        Hover,      // the mouse on a toast's hover element
        Wait,       // wait for a tip no act played on yet
        Click,      // a click at the tip's centre
        Shot,       // take the --screenshot now
        LoadError,  // a tip's web page fails to load
    };

    Kind kind = ButtonText;
    QString text;  // as given
    int index = 0; // N of button:N and label:N

    // The acts of `values`; false, with `error` set, for one it cannot read.
    static bool parseAll(const QStringList& values, QList<HostAct>* acts, QString* error);
    // What each act does on each kind of tip, for --help.
    static QString helpText();
};
