#pragma once
// Any widget rendered to a 32-bit picture with alpha, its window shape (mask)
// composed as transparency, so that a gallery shows rounded windows as they
// appear; two renders of the same widget give the same bytes.
#include <QByteArray>
#include <QImage>

#include "platform/rtl/Chaine.h"

class QWidget;

QImage RendreImage(QWidget& widget);
QByteArray RendrePng(QWidget& widget);
// Answers empty or the line saying why the file was not written.
String EnregistrerPng(QWidget& widget, const String& chemin);
