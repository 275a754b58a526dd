/*
 * Answers command lines that arrive over D-Bus and sends a signal when a setting changes. A call
 * comes in at handleMessage(), goes through command(), which runs it on the target, and the
 * answer's text goes back as the reply. Changes are found by comparing the target's settings with
 * announced_, after each command and at each tick of a timer, since the window does not report its
 * own. start() must succeed before anything is announced: it registers the object, takes the name
 * and fills announced_.
 */
#include "app/ControlBusService.h"

#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>

#include "control/ControlBusNames.h"
#include "control/ControlCommand.h"

namespace tonvale {

// The object on the bus: its interface described for introspection, and the
// method's calls answered. Qt delivers the calls on the thread the object
// lives in, the main thread.
class ControlBusService::BusObject final : public QDBusVirtualObject {
 public:
  explicit BusObject(ControlBusService& service) : service_(service) {}

  QString introspect(const QString& /*path*/) const override {
    return QStringLiteral(
               "<interface name=\"%1\">"
               "<method name=\"%2\"><arg name=\"line\" type=\"s\" direction=\"in\"/>"
               "<arg name=\"answer\" type=\"s\" direction=\"out\"/></method>"
               "<signal name=\"%3\"><arg name=\"key\" type=\"s\"/>"
               "<arg name=\"value\" type=\"s\"/></signal>"
               "</interface>")
        .arg(QLatin1String(control::kBusInterface), QLatin1String(control::kBusCommandMethod),
             QLatin1String(control::kBusChangedSignal));
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String(control::kBusInterface) ||
        message.member() != QLatin1String(control::kBusCommandMethod)) {
      // False tells Qt that the message was not handled here, and the caller gets an error from
      // it.
      return false;
    }
    const QList<QVariant> arguments = message.arguments();
    // Checked before front() below, which must not be called on an empty list. No argument, a
    // number or two strings ("ss") all end here.
    if (message.signature() != QLatin1String("s")) {
      connection.send(message.createErrorReply(
          QDBusError::InvalidArgs,
          QStringLiteral("%1 takes one string: a command line, as set a.freq 440")
              .arg(QLatin1String(control::kBusCommandMethod))));
      return true;
    }
    const std::string line = arguments.front().toString().toStdString();
    // command() announces changes before it returns, so a caller that listens is sent the signals
    // ahead of the reply.
    connection.send(message.createReply(QString::fromStdString(service_.command(line))));
    return true;
  }

 private:
  ControlBusService& service_;
};

ControlBusService::ControlBusService(control::ControlTarget& target, QDBusConnection connection)
    : target_(target),
      connection_(std::move(connection)),
      object_(std::make_unique<BusObject>(*this)) {
  changeTimer_.setInterval(kChangeMilliseconds);
  QObject::connect(&changeTimer_, &QTimer::timeout, [this] { announceChanges(); });
}

ControlBusService::~ControlBusService() {
  changeTimer_.stop();
  // The reverse of start(): the name goes while the object behind it still answers.
  if (named_) connection_.unregisterService(QLatin1String(control::kBusName));
  if (registered_) connection_.unregisterObject(QLatin1String(control::kBusObjectPath));
}

bool ControlBusService::start(std::string& problem) {
  if (!connection_.isConnected()) {
    problem = "no session bus (" + connection_.lastError().message().toStdString() +
              "), so scripts cannot reach the window; tonvale play --control takes commands "
              "without it";
    return false;
  }
  // The object comes before the name, so whoever finds the name finds something that answers.
  // named_ therefore implies registered_.
  registered_ =
      connection_.registerVirtualObject(QLatin1String(control::kBusObjectPath), object_.get());
  named_ = registered_ && connection_.registerService(QLatin1String(control::kBusName));
  if (!named_) {
    problem = std::string("another Tonvale window holds ") + control::kBusName +
              " on the session bus, so tonvale ctl reaches that one, not this one";
    return false;
  }
  // The settings as they stand are the baseline; without it the first tick would announce settings
  // that had not changed.
  for (const auto& [key, value] : control::statusEntries(target_.settings(), target_.sampleRate()))
    announced_[key] = value;
  changeTimer_.start();
  return true;
}

std::string ControlBusService::command(const std::string& line) {
  const control::Answer answer = control::runCommand(line, target_);
  announceChanges();
  return answer.text;
}

void ControlBusService::announceChanges() {
  if (!named_) return;
  for (const auto& [key, value] :
       control::statusEntries(target_.settings(), target_.sampleRate())) {
    std::string& last = announced_[key];
    // Only the values at two looks are compared: a setting that goes from 440 to 441 and back
    // between them sends nothing.
    if (last == value) continue;
    last = value;
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(control::kBusObjectPath),
                                                     QLatin1String(control::kBusInterface),
                                                     QLatin1String(control::kBusChangedSignal));
    signal << QString::fromStdString(key) << QString::fromStdString(value);
    connection_.send(signal);
  }
}

}  // namespace tonvale
