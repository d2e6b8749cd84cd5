// The version check against a real HTTP server on 127.0.0.1, started by the test.

#include "gui/options/TFSoftOptions.h"
#include "gui/options/qt_http_client.h"
#include "gui_test_support.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

namespace cfr {
namespace {

// Answers every request with `reply` and closes; a null reply never answers.
class Test_Server {
public:
    // Port 0 lets the system pick a free loopback port. QVERIFY can only return from this
    // constructor, so a failed listen leaves an object that was never bound rather than ending the
    // test.
    explicit Test_Server(QByteArray reply_) : reply(std::move(reply_)) {
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // One newConnection signal may stand for several waiting clients, so the loop takes
            // every pending socket.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                    request += socket->readAll();
                    // The reply goes out only once the blank line that ends the headers has
                    // arrived. With a null reply the socket stays open, so the client has to give
                    // up on its own time limit.
                    if (request.contains("\r\n\r\n") && !reply.isNull()) {
                        socket->write(reply);
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    // The same base serves as the update server and as the prefix of the download link the tests
    // expect.
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(server.serverPort()); }

    QTcpServer server;
    QByteArray reply;
    // Bytes from every read of every connection are appended here, so a test sees the whole
    // request however TCP split it.
    QByteArray request;
};

// A loopback port where nothing listens.
std::string Closed_Port_Url() {
    // Binds a free port and releases it at once, so a connection made right after is refused
    // instead of left waiting.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return "http://127.0.0.1:" + std::to_string(port);
}

// Counts as newer because the case list below treats "VER. 1.001" as the same version.
const QByteArray Newer = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nVER. 1.002\r\n";

} // namespace

class Test_Version_Exchange : public QObject {
    Q_OBJECT

private:
    // A configurator that never reaches outside the loopback network.
    std::unique_ptr<test::Test_Configurator> Start(const std::string& server) {
        auto configurator = std::make_unique<test::Test_Configurator>();
        configurator->context.update_server = server;
        // The argument is the client's time limit in milliseconds: the silent-server test sets 300
        // and measures the wait.
        configurator->main_window->HTTP1 = std::make_unique<gui::Qt_Http_Client>(2000);
        return configurator;
    }

    // Presses "Check Available Update" in the shown options dialog.
    gui::TFSoftOptions* Check_By_Hand(test::Test_Configurator& configurator) {
        configurator.state.Enable_Internet = true;
        configurator.state.Enable_Update = true;
        gui::TFSoftOptions* options = configurator.context.dialogs.FSoftOptions;
        options->show();
        options->PC_Options->setCurrentWidget(options->TS_Con_Options);
        // QVERIFY returns void, so it cannot run directly in a function that returns a pointer.
        // Inside the lambda a failure is recorded and the click still happens.
        [&] { QVERIFY(options->Btn_Check_Update->isEnabled()); }();
        // The check finishes before click returns, so the request and the label can be read on the
        // next lines.
        options->Btn_Check_Update->click();
        return options;
    }

private slots:
    void Request_Is_Http_1_0_With_The_Accept_Header_And_A_Newer_Version_Shows_The_Link() {
        Test_Server server(Newer);
        auto configurator = Start(server.Url());
        gui::TFSoftOptions* options = Check_By_Hand(*configurator);

        // Splitting on '\n' leaves the '\r' at the end of each line, hence the expected first
        // line.
        const QList<QByteArray> lines = server.request.split('\n');
        QCOMPARE(lines.value(0), QByteArray("GET /home/download/GetversionSW.asp?nomesw=CFR117 HTTP/1.0\r"));
        QVERIFY(server.request.contains(
            "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"));
        QVERIFY(server.request.contains(QByteArray("\r\nHost: 127.0.0.1:") +
                                        QByteArray::number(server.server.serverPort()) + "\r\n"));
        QVERIFY(!server.request.toLower().contains("cookie"));
        QVERIFY(server.request.endsWith("\r\n\r\n"));

        const QString download = QString::fromStdString(server.Url() + "/Home/download/download.asp#GWR117");
        QVERIFY(!options->LL_Check_Update->isHidden());
        QCOMPARE(options->LL_Check_Update->text(),
                 "<a href=\"" + download + "\">New Version Available. Click Here for more Details</a>");
        // Emitting the signal stands in for the user clicking the link. The link must end up in
        // urls.opened.
        emit options->LL_Check_Update->linkActivated(download);
        QCOMPARE(configurator->urls.opened, std::vector<std::string>{download.toStdString()});
        options->hide();
    }

    void Failures_And_The_Same_Version_Show_No_Update_Available() {
        const struct {
            const char* what;
            QByteArray reply; // null: nothing listens
        } cases[] = {
            {"404", "HTTP/1.0 404 Not Found\r\n\r\nVER. 1.002"},
            {"same version", "HTTP/1.0 200 OK\r\n\r\nVER. 1.001"},
            {"not HTTP", "VER. 1.002"},
            {"closed port", QByteArray()},
        };
        for (const auto& c : cases) {
            // Each case gets its own server and configurator, so no reply or label carries over.
            std::unique_ptr<Test_Server> server;
            std::string url = Closed_Port_Url();
            if (!c.reply.isNull()) {
                server = std::make_unique<Test_Server>(c.reply);
                url = server->Url();
            }
            auto configurator = Start(url);
            gui::TFSoftOptions* options = Check_By_Hand(*configurator);
            QVERIFY2(!options->LL_Check_Update->isHidden(), c.what);
            QCOMPARE(options->LL_Check_Update->text(), QStringLiteral("No Update Available"));
            // Plain text keeps the label from showing link markup the way the newer-version notice
            // does.
            QCOMPARE(options->LL_Check_Update->textFormat(), Qt::PlainText);
            options->hide();
        }
    }

    void A_Silent_Server_Ends_At_The_Time_Limit_While_The_Window_Keeps_Running() {
        Test_Server server{QByteArray()};
        auto configurator = Start(server.Url());
        configurator->main_window->HTTP1 = std::make_unique<gui::Qt_Http_Client>(300);
        bool timer_ran = false;
        // Fires while the check is still waiting and proves the event loop runs during that wait.
        QTimer::singleShot(50, [&] { timer_ran = true; });
        QElapsedTimer clock;
        clock.start();
        gui::TFSoftOptions* options = Check_By_Hand(*configurator);
        const qint64 elapsed = clock.elapsed();
        // The lower bound allows a little slack under 300 ms. The upper bound stays well below the
        // 2000 ms limit the other tests use.
        QVERIFY2(elapsed >= 250 && elapsed < 5000, QByteArray::number(elapsed));
        QVERIFY(timer_ran); // events other than input are handled during the wait
        QVERIFY(server.request.startsWith("GET "));
        QCOMPARE(options->LL_Check_Update->text(), QStringLiteral("No Update Available"));
        options->hide();
    }

    void Timer_Shows_And_Hides_The_Notice_And_Waits_Two_Hours() {
        Test_Server server(Newer);
        auto configurator = Start(server.Url());
        gui::TFTessaroeFirmWare& main_window = *configurator->main_window;
        configurator->state.Enable_Internet = true;
        configurator->state.Enable_Update = true;
        main_window.Update_Timer_State();
        main_window.Timer_Update->start(10); // stands for the first minute
        // QTRY_VERIFY keeps the event loop turning until the short timer has fired and the check
        // has updated the label.
        QTRY_VERIFY(!main_window.LL_Update->isHidden());
        QCOMPARE(main_window.LL_Update->text(),
                 QString::fromStdString("<a href=\"" + server.Url() +
                                        "/Home/download/download.asp#GWR117\">New Version Available. Click "
                                        "Here for more Details</a>"));
        QVERIFY(main_window.Timer_Update->isActive());
        // After a check the interval becomes two hours (7,200,000 ms), whatever the first delay
        // was.
        QCOMPARE(main_window.Timer_Update->interval(), 7200000);
        emit main_window.LL_Update->linkActivated(QStringLiteral("http://127.0.0.1/x"));
        QCOMPARE(configurator->urls.opened, std::vector<std::string>{"http://127.0.0.1/x"});

        // The handler reads reply through this on every request, so the next connection gets the
        // 404.
        server.reply = "HTTP/1.0 404 Not Found\r\n\r\n";
        // The slot is called directly instead of waiting two hours. A failed check hides the
        // notice but keeps the timer running.
        main_window.Timer_UpdateTimer();
        QVERIFY(main_window.LL_Update->isHidden());
        QVERIFY(main_window.Timer_Update->isActive());
    }
};

} // namespace cfr

QTEST_MAIN(cfr::Test_Version_Exchange)
#include "test_version_exchange.moc"
