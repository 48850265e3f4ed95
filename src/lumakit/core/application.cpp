#include "application.h"

#include "lumakit.h"

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Lumakit::exceptionHandler(std::current_exception());
    }
}
