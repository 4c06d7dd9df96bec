#include "platform/beep.h"

#include <QApplication>
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <QThread>

void Platform_Beep(int frequency, int milliseconds)
{
    // KIOCSOUND on the console plays an exact tone; without a console (the
    // usual desktop session) the desktop's bell is the best we can do.
    int fd = ::open("/dev/console", O_WRONLY | O_NONBLOCK);
    if (fd >= 0 && frequency > 0) {
        if (::ioctl(fd, KIOCSOUND, int(1193180 / frequency)) == 0) {
            QThread::msleep((unsigned long)milliseconds);
            ::ioctl(fd, KIOCSOUND, 0);
            ::close(fd);
            return;
        }
    }
    if (fd >= 0) ::close(fd);
    QApplication::beep();
}
