/*
 * Installs the widget alert sink at construction and passes whatever an event handler throws to
 * the framework's exception handler.
 */
#include "application.h"

#include "lumakit.h"
#include "widgetalerts.h"

Application::Application(int &argc, char **argv) : QApplication(argc, argv) { installWidgetAlertSink(); }

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Lumakit::exceptionHandler(std::current_exception());
    }
}
