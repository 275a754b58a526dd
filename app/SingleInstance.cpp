#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace tonvale {
namespace {

// How long a start waits for the running app to answer: it is idle on its
// main loop, so a few milliseconds normally; generous for a loaded machine.
constexpr int kAnswerMilliseconds = 3000;
// An address is at most this long (the controller takes 50 characters).
constexpr qint64 kLongestRequest = 4096;

}  // namespace

SingleInstance::SingleInstance(const std::string& settingsPath) {
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(settingsPath), QCryptographicHash::Sha256)
          .toHex()
          .left(16);
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  socketPath_ = folder + QStringLiteral("/tonvale-") + QString::fromLatin1(hash);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
}

bool SingleInstance::handOver(const std::optional<std::string>& address) const {
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(kAnswerMilliseconds)) return false;
  QByteArray request = "open";
  if (address) request += " " + QByteArray::fromStdString(*address).replace('\n', ' ');
  socket.write(request + "\n");
  if (!socket.waitForBytesWritten(kAnswerMilliseconds)) return false;
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(kAnswerMilliseconds)) return false;
  }
  return socket.readLine().trimmed() == "ok";
}

bool SingleInstance::listen(OnStart onStart) {
  onStart_ = std::move(onStart);
  if (!server_.listen(socketPath_)) {
    if (server_.serverError() != QAbstractSocket::AddressInUseError) return true;
    // A socket that nobody answers on was left by an app that ended without
    // closing it (killed): it is taken over.
    if (handOver(std::nullopt)) return false;
    QLocalServer::removeServer(socketPath_);
    if (!server_.listen(socketPath_)) return true;
  }
  QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket,
                       [this, socket] { answer(socket); });
    }
  });
  return true;
}

void SingleInstance::answer(QLocalSocket* socket) {
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() > kLongestRequest) socket->abort();
    return;
  }
  const QByteArray request = socket->readLine(kLongestRequest).trimmed();
  if (request != "open" && !request.startsWith("open ")) {
    socket->abort();
    return;
  }
  socket->write("ok\n");
  socket->flush();
  std::optional<std::string> address;
  if (request.size() > 5) address = request.mid(5).toStdString();
  if (onStart_) onStart_(address);
}

}  // namespace tonvale
