#pragma once

#include "vmolite/widgets/ikresourceloader.h"

#include <QHash>
#include <QObject>

#include <memory>

// The suite's icon loader over folders of the application's (compiled)
// resources. What the folders hold is read once, by setupIconLoader, so a
// loader that was not set up again does not see files registered later.
class KResourceLoader : public QObject, public IKResourceLoader
{
    Q_OBJECT

public:
    explicit KResourceLoader(QObject* parent = nullptr);
    ~KResourceLoader() override;

    void bindSkin(KLiteSkin* skin) override;
    void setupIconLoader(const QList<IconFolder>& folders, const QVariantMap& extra, int flags) override;
    void resetIconLoader() override;
    void registerIconTheme(const QString& theme, const QStringList& folders) override;
    QIcon icon(const QString& name, int size) const override;

    // The folders registered under `theme` by any loader of the process.
    static QStringList iconThemeFolders(const QString& theme);

    // What the loader was last set up with, and how often (for the host's
    // diagnostics and the tests).
    QList<IconFolder> iconFolders() const;
    // The file behind icon `name`; empty when the loader has none.
    QString iconFile(const QString& name) const;
    int setupCount() const;
    QString boundSkinName() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
