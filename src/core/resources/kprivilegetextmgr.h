#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class AmbrelMgr;

// The texts that describe membership privileges, by id, read once from the
// resource pack's texts file when the manager is made.
class KPrivilegeTextMgr : public QObject
{
    Q_OBJECT

public:
    explicit KPrivilegeTextMgr(AmbrelMgr* mgr);
    ~KPrivilegeTextMgr() override;

    // Empty (with a warning) when there is no text for `id`.
    QString getText(const QString& id) const;

private:
    void parseTexts(const QString& resPackPath);

    QHash<QString, QString> m_texts;
};
