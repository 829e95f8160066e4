#pragma once

#include "knorvanedevfault.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The fixture folder: "<code>.json" holds the answer item of one channel code, "<code>.fault.json" a
// scripted fault; "preqeust.json" the items of the pre-request (an array of codes or of items);
// "cdn/<name>.json" CDN content, "cdn/<name>.fault.json" its fault; "files/<path>" files served as they
// are (pictures), "files/<path>.fault.json" a file's fault. "${SERVER}" in any fixture text (not in the
// served files) stands for the server's own base address. Files are read on every request, so a test may
// rewrite them while the server runs.
class KNorvaneDevFixtures
{
public:
    enum class Lookup
    {
        Found,
        Missing,
        Broken
    };

    void setFolder(const QString& folder);
    QString folder() const { return m_folder; }
    // What "${SERVER}" in fixture texts becomes.
    void setServerBase(const QString& base) { m_serverBase = base; }

    // The bundled fixtures: beside the executables in a build tree, else where the build put them.
    static QString defaultFolder();

    // Channel codes name files, so only letters, digits, '_' and '-' are taken.
    static bool isSafeCode(const QString& code);
    // A path under "files/": '/'-separated names of letters, digits, '_', '-' and '.', none empty and
    // none starting with '.', so it never leaves the folder and never names a hidden file.
    static bool isSafeFilePath(const QString& path);

    // The item of `code` (a safe code); Broken when the file is unreadable or not a JSON object.
    Lookup item(const QString& code, QJsonObject* item, QString* error) const;
    // The fault file of `code` while it still applies; a use is counted. Rewriting the file starts
    // the count again.
    Lookup takeFault(const QString& code, KNorvaneDevFault* fault, QString* error);
    // The pre-request's items in order; codes without an item file are left out.
    Lookup preRequestItems(QJsonArray* items, QString* error) const;
    // The text of the CDN content `name` (a safe code).
    Lookup cdnContent(const QString& name, QByteArray* content, QString* error) const;
    // The bytes of "files/<path>" (a safe file path), unchanged.
    Lookup fileContent(const QString& path, QByteArray* content, QString* error) const;

private:
    struct Use
    {
        QByteArray signature;
        int used = 0;
    };

    enum class Read
    {
        Ok,
        Missing,
        Failed
    };
    // `substitute` replaces "${SERVER}" in the content.
    Read readFile(const QString& name, QByteArray* content, QByteArray* signature, QString* error,
                  bool substitute = true) const;

    QString m_folder;
    QString m_serverBase;
    QHash<QString, Use> m_faultUses;
};
