#pragma once

#include <QColor>
#include <QPointF>
#include <QRegion>
#include <QSize>
#include <QSizeF>
#include <QTransform>
#include <optional>
#include <vector>

#include "picture/metafile/gdi_objects.h"
#include "picture/metafile/metafile_records.h"

namespace heightconv::metafile {

// SaveDC nests at most this deep; deeper saves are ignored.
inline constexpr int kMaxSavedStates = 1024;

// What records set and drawing reads, modelled on a Windows device context.
struct DcState {
    Pen pen;
    Brush brush;
    Font font;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    bool opaqueBk = true;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    unsigned textAlign = TA_NOUPDATECP | TA_LEFT | TA_TOP;
    bool clockwise = false;
    QPointF position;  // logical
    int mapMode = MM_TEXT;
    QPointF windowOrg;
    QPointF viewportOrg;
    QSizeF windowExt{1, 1};
    QSizeF viewportExt{1, 1};
    QTransform world;
    std::optional<QRegion> clip;  // picture pixels
};

// The current state, the saved ones, and the mapping from logical units through the world
// transform, the window and viewport and finally `device_to_image` onto the picture.
class DeviceContext {
  public:
    // `device_per_mm` is the reference device's resolution for the metric map modes. With
    // `fixed_viewport` (placeable WMF) the window always maps onto the whole picture of
    // `image_size` and the file's viewport and map mode records are ignored.
    DeviceContext(const QTransform& device_to_image, QSizeF device_per_mm, bool fixed_viewport,
                  QSize image_size);

    DcState& State() { return state_; }
    const DcState& State() const { return state_; }
    const QTransform& DeviceToImage() const { return deviceToImage_; }

    // Logical units to picture pixels.
    const QTransform& ToImage();
    double Scale();  // picture pixels per logical unit
    QPointF Map(QPointF point) { return ToImage().map(point); }

    // Mapping.
    void SetMapMode(int mode);
    void SetWindowOrg(QPointF origin);
    void SetWindowExt(QSizeF extent);
    void SetViewportOrg(QPointF origin);
    void SetViewportExt(QSizeF extent);
    void OffsetWindowOrg(QPointF offset);
    void OffsetViewportOrg(QPointF offset);
    void ScaleWindowExt(double x_num, double x_denom, double y_num, double y_denom);
    void ScaleViewportExt(double x_num, double x_denom, double y_num, double y_denom);
    void SetWorldTransform(const QTransform& transform);
    void ModifyWorldTransform(const QTransform& transform, unsigned mode);

    // Attributes.
    void SetBkMode(unsigned mode);
    void SetBkColor(QColor color) { state_.bkColor = color; }
    void SetTextColor(QColor color) { state_.textColor = color; }
    void SetPolyFillMode(unsigned mode);
    void SetTextAlign(unsigned align) { state_.textAlign = align; }
    void SetArcDirection(unsigned direction) { state_.clockwise = direction == AD_CLOCKWISE; }
    // Makes a pen, brush or font the one drawing uses; other objects change nothing.
    void Select(const GdiObject& object);

    void Save();
    // Negative counts back from the latest save, positive names a save from the first. False
    // when there is no such save and nothing changed.
    bool Restore(int which);

  private:
    void MappingChanged() { toImage_.reset(); }

    QTransform deviceToImage_;
    QSizeF devicePerMm_;
    bool fixedViewport_;
    DcState state_;
    std::vector<DcState> saved_;
    std::optional<QTransform> toImage_;
};

}  // namespace heightconv::metafile
