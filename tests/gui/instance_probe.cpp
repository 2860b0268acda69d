// Registers as a copy of the program in the folder given, prints True or
// False, and keeps running until its standard input closes.
#include "platform/instance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    platform::claimInstance(QString::fromLocal8Bit(argv[1]));
    std::puts(platform::PrevInstance() ? "True" : "False");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
