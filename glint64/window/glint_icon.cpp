#include "glint64/window/glint_icon.h"

// Resources of a static library are registered by hand, once, before use.
static void InitGlintResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(glint64);
        return true;
    }();
    (void)done;
}

QIcon GlintIcon() {
    InitGlintResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/glint64/glint64-16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/glint64/glint64-32.png"), QSize(32, 32));
    return icon;
}

QPixmap GlintIconPixmap() {
    InitGlintResources();
    return QPixmap(QStringLiteral(":/glint64/glint64-32.png"));
}
