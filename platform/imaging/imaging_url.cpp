// Loading a picture from an internet address in the background. Only http and https; a size cap and a
// time limit; the bytes are decoded as a file's would be, on a worker thread. Every notice reaches the
// caller through the event loop.
#include "platform/imaging/imaging.h"

#include "platform/imaging/imaging_codec.h"
#include "platform/system/offthread.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace kv {

namespace {

// Maps a transport error to the imaging layer's codes: missing content or an unknown host reads as
// file not found, refused access as an open error, and anything else as a read error.
int networkError(QNetworkReply::NetworkError e) {
    switch (e) {
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ContentGoneError:
        return IMG_ERR_FILE_NOT_FOUND;
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::AuthenticationRequiredError:
        return IMG_ERR_OPEN;
    default:
        return IMG_ERR_READ;
    }
}

} // namespace

// The notice is queued on the event loop, so the caller never receives it from inside LoadUrl. The
// generation is captured when it is posted and checked on delivery, so a notice from a cancelled
// or replaced load is dropped.
void ImagingBitmap::postReadyState(int state, quint64 generation) {
    QMetaObject::invokeMethod(
        this,
        [this, state, generation] {
            if (generation == m_urlGeneration) emit ReadyStateChange(state);
        },
        Qt::QueuedConnection);
}

void ImagingBitmap::LoadUrl(const QString& address) {
    // StrictMode rejects a malformed address instead of repairing it. A bad scheme or an empty
    // host throws before any state changes, so a load already running survives a rejected address.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        throwImagingError(IMG_ERR_INVALID_FILENAME);
    CancelUrl();
    dropPendingLoad();
    imaging::initCodecs();
    const quint64 generation = ++m_urlGeneration;
    m_urlError = 0;
    m_urlAbortError = 0;
    // The suffix of the path, such as "png" for /a/b.png, is the only format hint the decoder
    // gets, since no file name exists. It is empty when the path has no suffix.
    m_urlSuffix = QFileInfo(url.path()).suffix();
    // The manager is created on first use, parented to this object, and reused by later loads.
    if (!m_nam) m_nam = new QNetworkAccessManager(this);

    QNetworkRequest request(url);
    // Redirects stay on http or https and never go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Kolvanex/3.6"));
    QNetworkReply* reply = m_nam->get(request);
    m_reply = reply;
    m_readyState = READY_LOADING;

    // Both checks compare against this captured cap, so one download is held to one limit.
    const qint64 cap = m_urlSizeCap;
    // Setting m_urlAbortError before the abort makes urlFinished report no memory rather than the
    // abort's own network error.
    auto overCap = [this, reply, generation, cap](qint64 bytes) {
        if (generation != m_urlGeneration || bytes <= cap) return;
        m_urlAbortError = IMG_ERR_NO_MEMORY;
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, overCap] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared Content-Length over the cap stops the download before any of the body
        // arrives.
        if (length.isValid()) overCap(length.toLongLong());
    });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [overCap](qint64 received, qint64 total) { overCap(std::max(received, total)); });
    connect(reply, &QNetworkReply::finished, this, [this, generation] { urlFinished(generation); });

    if (!m_urlTimer) {
        m_urlTimer = new QTimer(this);
        m_urlTimer->setSingleShot(true);
        // The handler reads m_reply when the timer fires, so it aborts only the current load and
        // does nothing once the reply has been taken.
        connect(m_urlTimer, &QTimer::timeout, this, [this] {
            if (!m_reply) return;
            m_urlAbortError = IMG_ERR_READ;
            m_reply->abort();
        });
    }
    m_urlTimer->start(m_urlTimeout);
    postReadyState(READY_LOADING, generation);
}

void ImagingBitmap::CancelUrl() {
    // Bumping the generation voids every queued notice and any pending decode of the load being
    // cancelled.
    ++m_urlGeneration;
    if (m_urlTimer) m_urlTimer->stop();
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        // Disconnecting first keeps the finished signal raised by abort from reaching urlFinished.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // A bitmap that is already COMPLETE keeps that state; only an interrupted load falls back to
    // uninitialized.
    if (m_readyState == READY_LOADING || m_readyState == READY_LOADED) m_readyState = READY_UNINITIALIZED;
}

void ImagingBitmap::urlFailed(int error, quint64 generation) {
    m_urlError = error;
    m_readyState = READY_UNINITIALIZED;
    postReadyState(READY_UNINITIALIZED, generation);
}

void ImagingBitmap::urlFinished(quint64 generation) {
    // A stale finished signal, or one arriving after the reply was taken, is ignored.
    if (generation != m_urlGeneration || !m_reply) return;
    m_urlTimer->stop();
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    // deleteLater keeps the reply alive for the reads below within this call.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        // An abort of its own, for size or for time, takes precedence over the generic network
        // error.
        urlFailed(m_urlAbortError != 0 ? m_urlAbortError : networkError(reply->error()), generation);
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Every HTTP error status is reported as not found, whatever its cause.
    if (status >= 400) {
        urlFailed(IMG_ERR_FILE_NOT_FOUND, generation);
        return;
    }
    // Reading one byte past the cap tells an oversized body from one that exactly fits. With a cap
    // of 1000, up to 1001 bytes are read, and 1001 fails.
    const QByteArray data = reply->read(m_urlSizeCap + 1);
    if (data.size() > m_urlSizeCap) {
        urlFailed(IMG_ERR_NO_MEMORY, generation);
        return;
    }
    if (data.isEmpty()) {
        urlFailed(IMG_ERR_INVALID_FORMAT, generation);
        return;
    }
    // LOADED is announced before decoding starts; urlDecoded then sends either COMPLETE or a
    // failure.
    m_readyState = READY_LOADED;
    postReadyState(READY_LOADED, generation);

    const QString suffix = m_urlSuffix;
    auto* watcher = new QFutureWatcher<imaging::Decoded>(this);
    // This handler runs on this object's thread. The data is captured here only for its size.
    connect(watcher, &QFutureWatcher<imaging::Decoded>::finished, this, [this, watcher, generation, data] {
        imaging::Decoded d = watcher->result();
        watcher->deleteLater();
        urlDecoded(generation, d.error, std::move(d.pages), d.format, d.xres, d.yres, data.size());
    });
    // The worker gets its inputs by value: it never touches this object.
    watcher->setFuture(QtConcurrent::run(windowWorkPool(), [data, suffix] {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        return imaging::decode(buffer, suffix, 1, 1, 0);
    }));
}

void ImagingBitmap::urlDecoded(quint64 generation, int error, std::vector<ImagingPage> pages, int format,
                               int xres, int yres, qint64 size) {
    // A decode that finishes after a newer load or a cancel is discarded.
    if (generation != m_urlGeneration) return;
    if (error != 0) {
        urlFailed(error, generation);
        return;
    }
    replacePages(std::move(pages));
    fillInfoFromPages(format, 1, 1, size, xres, yres);
    m_readyState = READY_COMPLETE;
    // These signals are emitted directly because this code already runs from the event loop.
    emit PaintNotify(1, 0);
    emit ReadyStateChange(READY_COMPLETE);
}

} // namespace kv
