#include "Application.h"
#include "Platform.h"
#include "QtTranslation.h"
#include "Unit1.h"

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

namespace {

// The program: the application, then its window. The application reads the
// command line for as long as it lives, so the program keeps a copy of it:
// in a browser it outlives main().
struct Program
{
    Program(int count, char **arguments)
        : argc(count)
        , strings(arguments, arguments + count)
        , argv(pointers(strings))
        , application(argc, argv.data())
    { }
    static std::vector<char *> pointers(std::vector<std::string> &strings)
    {
        std::vector<char *> result;
        for (std::string &string : strings)
            result.push_back(string.data());
        result.push_back(nullptr);
        return result;
    }
    int argc;
    std::vector<std::string> strings;
    std::vector<char *> argv;
    QApplication application;
    std::unique_ptr<TForm1> Form1;
};

} // namespace

int main(int argc, char *argv[])
{
    auto program = std::make_shared<Program>(argc, argv);
    // The desktop entry this program is started from: on Wayland the window's
    // app id, by which docks and task bars find the entry's name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(ONDULIX_APP_ID));
    Application::setUp();
    installQtGermanTranslation();

    program->Form1 = std::make_unique<TForm1>();
    Platform::showMainWindow(program->Form1.get(), program->Form1->wholeSize());
    return Platform::run(std::move(program));
}
