#include "gui/options/qt_http_client.h"

#include "core/options/http_message.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace cfr::gui {
namespace {

// The Host header: the host as sent on the wire (brackets around an IPv6 address) and the port
// unless it is the default one.
QString Host_Header(const QUrl& url) {
    QString host = url.host(QUrl::FullyEncoded);
    if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');
    if (url.port(80) != 80) host += QLatin1Char(':') + QString::number(url.port());
    return host;
}

// Waits with the wait cursor while the window is held.
class Wait_Cursor {
public:
    Wait_Cursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~Wait_Cursor() { QGuiApplication::restoreOverrideCursor(); }
    Wait_Cursor(const Wait_Cursor&) = delete;
    Wait_Cursor& operator=(const Wait_Cursor&) = delete;
};

} // namespace

std::string Qt_Http_Client::Get(const std::string& url_text, const std::string& accept) {
    const QUrl url(QString::fromStdString(url_text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty()) return {};
    QString target = url.path(QUrl::FullyEncoded);
    if (target.isEmpty()) target = QStringLiteral("/");
    if (url.hasQuery()) target += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    const std::string request =
        Http_Get_Request(target.toStdString(), Host_Header(url).toStdString(), accept);

    QTcpSocket socket;
    QEventLoop loop;
    QTimer time_limit;
    time_limit.setSingleShot(true);
    std::string received;
    Http_Response response;
    bool finished = false;

    const auto finish = [&](bool closed) {
        if (finished) return;
        received += socket.readAll().toStdString();
        response = Parse_Http_Response(received, closed);
        if (response.state == Http_Response::State::Incomplete && !closed) return;
        if (response.state == Http_Response::State::Incomplete) response = {Http_Response::State::Failed, {}};
        finished = true;
        loop.quit();
    };
    QObject::connect(&socket, &QTcpSocket::connected, &loop,
                     [&] { socket.write(request.data(), static_cast<qint64>(request.size())); });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] { finish(false); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] { finish(true); });
    // A refused connection, an unknown host or a reset: the server closed, with whatever came.
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&] { finish(true); });
    QObject::connect(&time_limit, &QTimer::timeout, &loop, [&] {
        response = {Http_Response::State::Failed, {}};
        finished = true;
        loop.quit();
    });

    const Wait_Cursor wait;
    time_limit.start(time_limit_ms);
    socket.connectToHost(url.host(), static_cast<quint16>(url.port(80)));
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(&socket, nullptr, &loop, nullptr);
    socket.abort();
    // Left by an ending application rather than by the exchange: no answer.
    if (!finished || response.state != Http_Response::State::Complete) return {};
    return response.body;
}

} // namespace cfr::gui
