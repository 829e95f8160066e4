#pragma once

#include <QString>
#include <QUrl>

class INetworkRequest;

// The end of one download, handed to the manager's download-finished callback
// whether it succeeded or not; valid during the callback only.
//
// The file is written atomically: on success filePath() holds the complete
// answer; on any failure nothing was written under filePath() (a file that was
// there before stays as it was) and no partial file is left beside it.
class INetworkDownloadReply
{
public:
    // The path the download was asked to write.
    virtual QString filePath() const = 0;
    // 0 on success, otherwise a NetworkError value (inetworkreply.h).
    virtual int error() const = 0;
    // The HTTP status of the answer, 0 when none arrived.
    virtual int httpStatus() const = 0;
    virtual QUrl url() const = 0;
    // The download's settings, with their properties.
    virtual INetworkRequest* request() const = 0;

protected:
    virtual ~INetworkDownloadReply() = default;
};
