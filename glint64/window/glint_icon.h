// The program's icon, drawn for Glint64 in the C64's colours: 16 x 16 and
// 32 x 32 pixels, kept in the program's resources.
#pragma once

#include <QIcon>
#include <QPixmap>

QIcon GlintIcon();
// The 32 x 32 picture, as the About box shows it.
QPixmap GlintIconPixmap();
