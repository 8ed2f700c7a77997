#pragma once
// The tab strips in the gallery: the main window's navigation bar over a
// work group of four tabs, its current tab with its display buttons.
void EnregistrerEcransOnglets();
