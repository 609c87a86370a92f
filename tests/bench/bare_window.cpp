// The yardstick for start-up: the least a Qt Widgets program does to show a
// window of the same size with one line edit in it.
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(368, 250);
    window.setWindowTitle(QStringLiteral("bare"));
    QLineEdit edit(&window);
    edit.setGeometry(15, 45, 116, 33);
    window.show();
    return application.exec();
}
