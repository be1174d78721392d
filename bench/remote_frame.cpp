// The remote protocol's costs: framing, zlib and a whole exchange over
// loopback with the real client (its I/O thread, framing and zlib).
#include "core/api/QMsgPack.h"
#include "core/net/CompressTools.h"
#include "core/net/CustomCoder.h"
#include "core/net/FrameParser.h"
#include "core/net/RemoteServer.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
// A reply like a read of a few thousand rows: texts and numbers.
TQMsgPack sampleDocument(int rows)
{
    TQMsgPack doc;
    doc.SetResult(true);
    TQMsgPack *data = doc.ForcePath(QStringLiteral("__result.rows"));
    for (int i = 0; i < rows; ++i) {
        // Ids differ in each row while the texts and small numbers repeat, so zlib has both to
        // work on. Row 41 gets key r41, id 100041, class 1 (41 % 40), weekly_id 7 (41 % 7 + 1) and
        // section_period_id 6 (41 % 9 + 1).
        TQMsgPack *r = data->Add(QStringLiteral("r%1").arg(i));
        r->SetInteger(QStringLiteral("id"), 100000 + i);
        r->SetString(QStringLiteral("name"), QStringLiteral("初二(%1)班 语文 张老师").arg(i % 40));
        r->SetInteger(QStringLiteral("weekly_id"), i % 7 + 1);
        r->SetInteger(QStringLiteral("section_period_id"), i % 9 + 1);
    }
    return doc;
}

void BM_EncodeFrame(benchmark::State &state)
{
    const QByteArray payload(state.range(0), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(TCustomCoder::EncodeFrame(payload));
    state.SetBytesProcessed(state.iterations() * payload.size());
}
BENCHMARK(BM_EncodeFrame)->Arg(64 << 10)->Arg(4 << 20);

void BM_ParseFrameIn8KPieces(benchmark::State &state)
{
    const QByteArray wire = TCustomCoder::EncodeFrame(QByteArray(state.range(0), 'x'));
    for (auto _ : state) {
        // A new parser for each pass, so that no buffered bytes carry over from the pass before.
        TFrameParser p;
        QByteArray payload;
        for (qsizetype at = 0; at < wire.size(); at += 8192) {
            // The last piece is cut to what is left of the wire, as a full 8192 would read past
            // its end. Next runs after each piece, as a receiver would call it, so its cost on a
            // still incomplete frame is timed too.
            p.Feed(wire.constData() + at, std::min<qsizetype>(8192, wire.size() - at));
            p.Next(payload);
        }
        benchmark::DoNotOptimize(payload);
    }
    state.SetBytesProcessed(state.iterations() * wire.size());
}
BENCHMARK(BM_ParseFrameIn8KPieces)->Arg(64 << 10)->Arg(4 << 20);

void BM_PackDocument(benchmark::State &state)
{
    const TQMsgPack doc = sampleDocument(int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray z = TCompressTools::Compress(doc.ToMsgPack());
        // The document doesn't change between passes, so the size kept from the last one stands
        // for them all.
        bytes = z.size();
        benchmark::DoNotOptimize(z);
    }
    state.counters["zlib_bytes"] = double(bytes);
}
BENCHMARK(BM_PackDocument)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_UnpackDocument(benchmark::State &state)
{
    const QByteArray z = TCompressTools::Compress(sampleDocument(int(state.range(0))).ToMsgPack());
    for (auto _ : state) {
        TQMsgPack doc;
        doc.LoadFromMsgPack(TCompressTools::Decompress(z));
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_UnpackDocument)->Arg(5000)->Unit(benchmark::kMillisecond);

// Answers every frame with a fixed reply frame, on a thread of its own.
class TReplyServer
{
public:
    explicit TReplyServer(QByteArray reply) : m_reply(std::move(reply))
    {
        std::atomic<bool> ready{false};
        // Started in the body, not the initialiser list: m_stop and m_port are declared after
        // m_thread and must be initialised before the lambda uses them.
        m_thread = std::thread([this, &ready] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            m_port = server.serverPort();
            // Set after m_port, so Port() holds the real port once the constructor returns. It is
            // also the thread's last use of this local of the constructor.
            ready = true;
            // Declared after the server, which is the parent of its sockets: the socket goes first
            // and isn't deleted twice.
            std::unique_ptr<QTcpSocket> s;
            TFrameParser parser;
            while (!m_stop) {
                // Waits for a client only while there is none; with one connected it just polls,
                // so as not to delay replies. A new connection replaces the old one, and Reset
                // drops any half-received frame.
                if (server.waitForNewConnection(s ? 0 : 20)) {
                    s.reset(server.nextPendingConnection());
                    parser.Reset();
                }
                if (!s)
                    continue;
                if (s->bytesAvailable() == 0)
                    s->waitForReadyRead(20);
                parser.Feed(s->readAll());
                QByteArray payload;
                while (parser.Next(payload) == TFrameParser::Status::Frame) {
                    s->write(m_reply);
                    // No event loop runs on this thread, so the written bytes go out through this
                    // wait.
                    while (s->bytesToWrite() > 0 && s->waitForBytesWritten(1000)) {
                    }
                }
            }
        });
        while (!ready)
            std::this_thread::yield();
    }
    ~TReplyServer()
    {
        // The thread sees the flag on its next pass, as its idle waits end after 20 ms.
        m_stop = true;
        m_thread.join();
    }
    int Port() const { return m_port; }

private:
    QByteArray m_reply;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_port{0};
};

void BM_LoopbackCall(benchmark::State &state)
{
    TQMsgPack login;
    login.SetResult(true);
    const QByteArray reply = TCustomCoder::EncodeFrame(
        TCompressTools::Compress((state.range(0) ? sampleDocument(int(state.range(0))) : login).ToMsgPack()));
    // Declared before the client, so it outlives it. Whatever Connect sends is answered with this
    // same frame, as are the timed calls.
    TReplyServer server(reply);
    TRemoteServer client;
    QString error;
    if (!client.Connect(QStringLiteral("127.0.0.1"), QStringLiteral("u"), QStringLiteral("p"), {}, {}, {},
                        server.Port(), error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    TQMsgPack request;
    request.SetString(QStringLiteral("cmd.funname"), QStringLiteral("asGetData"));
    for (auto _ : state) {
        TQMsgPack response;
        client.Call(request, response);
        benchmark::DoNotOptimize(response);
    }
}
// Read the wall time here: the CPU column counts the calling thread alone, not the I/O or server
// thread.
BENCHMARK(BM_LoopbackCall)->Arg(0)->Arg(5000)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the client's I/O thread runs an event loop
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
