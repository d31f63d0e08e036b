// The zoom and capture-area steps: pure state changes, redrawn by callers.
#include "probe/probe.h"

ProbeState probeState = {0, 0, 0, 1, 0, 16, 0, 0, 0, 0, 0, 0};

// The zoom bounces x1, x2, x3, x2, x1, ... rather than wrapping around.
void stepZoom(void)
{
    int level = probeState.zoomLevel + (probeState.zoomRising ? 1 : -1);
    if (level >= 2) {
        probeState.zoomLevel = 2;
        probeState.zoomRising = 0;
    } else if (level <= 0) {
        probeState.zoomLevel = 0;
        probeState.zoomRising = 1;
    } else {
        probeState.zoomLevel = (unsigned short)level;
    }
}

void stepArea(void)
{
    probeState.areaIndex = (probeState.areaIndex + 1) % 3;
    probeState.areaSize = (short)(16 + 8 * probeState.areaIndex);
}
