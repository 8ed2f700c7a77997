#pragma once
// What the main window asks of the screen it shows when the controller's
// records have come back, the connected clients have changed or a display is
// activated: to read its data again and repaint.
class IActualisable {
 public:
  virtual ~IActualisable() = default;
  virtual void Actualiser() = 0;
};
