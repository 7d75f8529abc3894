/* Win32 stand-in: the gdi32 calls the plug-in draws with: device contexts, bitmaps, blits of 32-bit DIBs. */
#ifndef KIRO_WIN32_WINGDI_H
#define KIRO_WIN32_WINGDI_H

#include <windows.h>

/*
 * Every window has one 32-bit surface of its client area (0x00RRGGBB pixels, rows top-down), made black when a
 * device context first reaches it and grown or cut to the client size (keeping its top-left pixels) each time a
 * context is taken. A window's context draws into its own surface only; children have their own. A memory context
 * draws into the bitmap selected into it (none at first: then nothing is drawn). Bitmaps are 32-bit or monochrome
 * (1 bit per pixel); a monochrome bitmap's pixels are black or white.
 *
 * Colour conversions follow GDI: a monochrome source blitted into colour becomes the destination context's text
 * colour where it is black and its background colour where it is white; a colour source blitted into monochrome
 * is white where it equals the source context's background colour and black elsewhere.
 *
 * Raster operations are the ternary codes; those that need no brush (SRCCOPY, SRCPAINT, SRCAND, SRCINVERT,
 * SRCERASE, NOTSRCCOPY, NOTSRCERASE, MERGEPAINT, DSTINVERT, BLACKNESS, WHITENESS) are drawn; a code that reads
 * the brush is refused (FALSE / 0).
 *
 * Live device contexts and bitmaps are counted by the scripting surface (kiro_testing/scripted_desktop.h), so a
 * leaked context or bitmap shows in a test.
 */

/* Ternary raster operations that need no brush. */
#define SRCCOPY 0x00CC0020UL
#define SRCPAINT 0x00EE0086UL
#define SRCAND 0x008800C6UL
#define SRCINVERT 0x00660046UL
#define SRCERASE 0x00440328UL
#define NOTSRCCOPY 0x00330008UL
#define NOTSRCERASE 0x001100A6UL
#define MERGEPAINT 0x00BB0226UL
#define DSTINVERT 0x00550009UL
#define BLACKNESS 0x00000042UL
#define WHITENESS 0x00FF0062UL

/* DIB compressions and colour-table usage. */
#define BI_RGB 0L
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

#define CLR_INVALID 0xFFFFFFFF

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; /* negative: rows top-down */
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER, *PBITMAPINFOHEADER;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

/* With BI_BITFIELDS the three colour masks (red, green, blue) follow the header of biSize bytes. */
typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO, *PBITMAPINFO;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

KIRO_WIN32_BEGIN_DECLS

/* A context of the window's client surface (hWnd NULL: the screen, on which nothing is drawn); give it back with
   ReleaseDC. NULL for a window that does not exist. */
WINUSERAPI HDC WINAPI GetDC(HWND hWnd);
/* 1 when hDC was the window's context from GetDC and is now released, else 0. */
WINUSERAPI int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
/* A context of the window for WM_PAINT: rcPaint is the union of the invalidated rectangles (the client area when
   none), which are then forgotten. EndPaint releases it. */
WINUSERAPI HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
WINUSERAPI BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT *lpPaint);

/* A memory context with no bitmap selected (hdc is not examined); free it with DeleteDC. */
KIRO_WIN32_API HDC WINAPI CreateCompatibleDC(HDC hdc);
/* Frees a memory context (the bitmap selected in it stays alive); FALSE for one that is not live. */
KIRO_WIN32_API BOOL WINAPI DeleteDC(HDC hdc);
/* Selects a bitmap into a memory context; returns the one selected before (a stock one at first), NULL when
   either is not live or the context belongs to a window. */
KIRO_WIN32_API HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);

/* A black 32-bit bitmap of the given size (the context is not examined); NULL for a size below 1. */
KIRO_WIN32_API HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
/* A bitmap of 1 or 32 bits per pixel (one plane) from rows of lpBits, each padded to a 16-bit boundary, or black
   when lpBits is NULL; NULL for another depth or a size below 1. */
KIRO_WIN32_API HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void *lpBits);
/* For a bitmap: fills a BITMAP (bmBits NULL) when c is at least its size; returns the bytes written, 0 else. */
KIRO_WIN32_API int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv);
/* The bitmap's rows (as CreateBitmap takes them), at most cb bytes; the bytes copied. */
KIRO_WIN32_API LONG WINAPI GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits);
KIRO_WIN32_API LONG WINAPI SetBitmapBits(HBITMAP hbm, DWORD cb, const void *pvBits);

/* Colours used when converting between monochrome and colour; each returns the previous one. */
KIRO_WIN32_API COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
KIRO_WIN32_API COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
KIRO_WIN32_API COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
KIRO_WIN32_API COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);

/* Copies cx by cy pixels from (x1, y1) of hdcSrc to (x, y) of hdc through rop, clipped to both surfaces (hdcSrc
   may be NULL for DSTINVERT, BLACKNESS and WHITENESS). */
KIRO_WIN32_API BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
/* Copies the source rectangle of a 32-bit DIB (BI_RGB, or BI_BITFIELDS with any three masks; bottom-up or, with
   a negative height, top-down rows of width * 4 bytes) to the destination rectangle, stretched by nearest pixel
   (negative destination sizes mirror), through rop. The number of source rows, 0 for a DIB it cannot read. */
KIRO_WIN32_API int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc,
                                        int ySrc, int SrcWidth, int SrcHeight, const void *lpBits,
                                        const BITMAPINFO *lpbmi, UINT iUsage, DWORD rop);

KIRO_WIN32_END_DECLS

#define GetObject GetObjectA

#endif /* KIRO_WIN32_WINGDI_H */
