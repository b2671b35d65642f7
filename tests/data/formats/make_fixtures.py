#!/usr/bin/env python3
"""Writes the small pictures used by the picture-loading tests.

Bitmaps and icons are written by hand here; PNG, TIFF and JPEG variants are made
with ImageMagick's `convert` from the same rasters. Run from this folder.
"""
import struct
import subprocess
import zlib

W, H = 13, 7


def colour8(x, y):
    """Eight saturated colours, arranged so that flips and channel swaps show."""
    i = (x + 3 * y) % 8
    return (255 if i & 4 else 0, 255 if i & 2 else 0, 255 if i & 1 else 0)


def grey4(x, y):
    v = ((x + 2 * y) % 4) * 85
    return (v, v, v)


def mono(x, y):
    v = 0 if (x + y * y) % 3 == 0 else 255
    return (v, v, v)


def blocks(x, y):
    """32x16 picture of 8x8 blocks, friendly to lossy coding."""
    return colour8((x // 8) + 4 * (y // 8), 0)


def grey_blocks(x, y):
    v = ((x // 8) + 4 * (y // 8)) * 36
    return (v, v, v)


def raster(f, w=W, h=H):
    return [[f(x, y) for x in range(w)] for y in range(h)]


def write(name, data):
    with open(name, 'wb') as out:
        out.write(data)


# ---- device-independent bitmaps ------------------------------------------------

COLOURS8 = [colour8(i, 0) for i in range(8)]


def pad4(row):
    return row + b'\0' * (-len(row) % 4)


def info_header(w, h, bpp, compression=0, image_size=0, colours=0, size=40, masks=None):
    hdr = struct.pack('<IiiHHIIiiII', size, w, h, 1, bpp, compression, image_size, 2835, 2835, colours, 0)
    if size > 40:
        m = list(masks or [0, 0, 0, 0]) + [0] * 4
        hdr += struct.pack('<IIII', *m[:4])
        if size >= 108:
            hdr += struct.pack('<I', 0x73524742) + b'\0' * 36 + b'\0' * 12  # sRGB, endpoints, gamma
        if size == 124:
            hdr += struct.pack('<IIII', 4, 0, 0, 0)
    return hdr


def bmp_file(dib_header, palette, pixels):
    offset = 14 + len(dib_header) + len(palette)
    return b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset) + dib_header + palette + pixels


def palette_bytes(colours, entry=4):
    return b''.join(bytes([b, g, r] + ([0] if entry == 4 else [])) for r, g, b in colours)


def pack_indices(indices, bpp):
    out, acc, n = bytearray(), 0, 0
    for i in indices:
        acc = (acc << bpp) | i
        n += bpp
        if n == 8:
            out.append(acc)
            acc, n = 0, 0
    if n:
        out.append(acc << (8 - n))
    return bytes(out)


def indexed_rows(rows, colours, bpp, top_down=False):
    order = rows if top_down else rows[::-1]
    return b''.join(pad4(pack_indices([colours.index(c) for c in row], bpp)) for row in order)


def bmp_indexed(rows, colours, bpp, core=False):
    w, h = len(rows[0]), len(rows)
    pal = list(colours) + [(0, 0, 0)] * ((1 << bpp) - len(colours))
    if core:
        hdr = struct.pack('<IHHHH', 12, w, h, 1, bpp)
        return bmp_file(hdr, palette_bytes(pal, 3), indexed_rows(rows, pal, bpp))
    return bmp_file(info_header(w, h, bpp, colours=len(colours)), palette_bytes(colours),
                    indexed_rows(rows, list(colours), bpp))


def bmp_24(rows, top_down=False):
    w, h = len(rows[0]), len(rows)
    order = rows if top_down else rows[::-1]
    px = b''.join(pad4(b''.join(bytes([b, g, r]) for r, g, b in row)) for row in order)
    return bmp_file(info_header(w, -h if top_down else h, 24), b'', px)


def pack_channels(rgba, masks):
    value = 0
    for v, m in zip(rgba, masks):
        if m:
            shift = (m & -m).bit_length() - 1
            top = m >> shift
            value |= ((v * top + 127) // 255) << shift
    return value


def bmp_packed(rows, bpp, masks=None, size=40, alpha=None):
    """16- or 32-bit pixels; `masks` None means the default layout (no bitfields)."""
    w, h = len(rows[0]), len(rows)
    fmt = '<H' if bpp == 16 else '<I'
    layout = masks or ([0x7C00, 0x03E0, 0x001F, 0] if bpp == 16 else [0xFF0000, 0xFF00, 0xFF, 0])
    lines = []
    for y in range(h - 1, -1, -1):
        line = b''
        for x, (r, g, b) in enumerate(rows[y]):
            a = alpha(x, y) if alpha else 255
            line += struct.pack(fmt, pack_channels((r, g, b, a), layout + [0] * (4 - len(layout))))
        lines.append(pad4(line))
    compression = 3 if masks else 0
    if masks and size == 40:
        hdr = info_header(w, h, bpp, compression) + struct.pack('<III', *masks[:3])
    else:
        hdr = info_header(w, h, bpp, compression, size=size, masks=masks)
    return bmp_file(hdr, b'', b''.join(lines))


def rle8(rows, colours):
    """Runs for repeats, literal runs otherwise; a delta escape skips the last row's start."""
    out = bytearray()
    for y, row in enumerate(rows[::-1]):
        idx = [colours.index(c) for c in row]
        x = 0
        if y == len(rows) - 1:  # the top row: skip 2 pixels with a delta, they keep entry 0
            out += bytes([0, 2, 2, 0])
            x = 2
        while x < len(idx):
            run = 1
            while x + run < len(idx) and idx[x + run] == idx[x]:
                run += 1
            if run >= 2 or len(idx) - x < 3:
                out += bytes([run, idx[x]])
                x += run
            else:
                n = min(len(idx) - x, 5)
                out += bytes([0, n]) + bytes(idx[x:x + n]) + (b'\0' if n % 2 else b'')
                x += n
        out += b'\0\0'
    out += b'\0\1'
    return bytes(out)


def rle4(rows, colours):
    out = bytearray()
    for row in rows[::-1]:
        idx = [colours.index(c) for c in row]
        x = 0
        # literal of 5 pixels, then alternating-pair runs of 2 and a final short run
        out += bytes([0, 5]) + pack_indices(idx[0:5], 4) + b'\0'
        x = 5
        while x < len(idx):
            n = min(4, len(idx) - x)
            if n >= 2 and all(idx[x + k] == idx[x + (k % 2)] for k in range(n)):
                out += bytes([n, (idx[x] << 4) | idx[x + 1]])
            else:
                n = 1
                out += bytes([1, idx[x] << 4])
            x += n
        out += b'\0\0'
    out += b'\0\1'
    return bytes(out)


def bmp_rle(rows, colours, bpp):
    w, h = len(rows[0]), len(rows)
    data = rle8(rows, colours) if bpp == 8 else rle4(rows, colours)
    return bmp_file(info_header(w, h, bpp, 1 if bpp == 8 else 2, len(data), len(colours)), palette_bytes(colours), data)


# ---- icons ------------------------------------------------------------------------

def icon_dib_32(rows, alpha):
    w, h = len(rows[0]), len(rows)
    hdr = info_header(w, 2 * h, 32)
    px = b''.join(b''.join(bytes([b, g, r, alpha(x, y)]) for x, (r, g, b) in enumerate(rows[y]))
                  for y in range(h - 1, -1, -1))
    mask = b''.join(pad4(pack_indices([0] * w, 1)) for _ in range(h))
    return hdr + px + mask


def icon_dib_8(rows, colours, transparent):
    w, h = len(rows[0]), len(rows)
    hdr = info_header(w, 2 * h, 8, colours=len(colours))
    px = indexed_rows(rows, list(colours), 8)
    mask = b''.join(pad4(pack_indices([1 if transparent(x, y) else 0 for x in range(w)], 1))
                    for y in range(h - 1, -1, -1))
    return hdr + palette_bytes(colours) + px + mask


def ico(entries):
    """entries: (width, height, bit count, data)."""
    out = struct.pack('<HHH', 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for w, h, bpp, data in entries:
        out += struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, 1, bpp, len(data), offset)
        offset += len(data)
    return out + b''.join(e[3] for e in entries)


# ---- other formats through ImageMagick ------------------------------------------

def ppm(rows):
    w, h = len(rows[0]), len(rows)
    return b'P6 %d %d 255\n' % (w, h) + b''.join(bytes(c) for row in rows for c in row)


def convert(source_rows, target, *options, alpha=None):
    if alpha:
        w, h = len(source_rows[0]), len(source_rows)
        data = b'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' % (w, h)
        data += b''.join(bytes(c) + bytes([alpha(x, y)]) for y, row in enumerate(source_rows) for x, c in enumerate(row))
        write('/tmp/source.pam', data)
        source = '/tmp/source.pam'
    else:
        write('/tmp/source.ppm', ppm(source_rows))
        source = '/tmp/source.ppm'
    subprocess.run(['convert', source, '-strip', *options, target], check=True)


def png_header_only(w, h):
    """Signature and a valid header chunk claiming w x h, then nothing."""
    body = b'IHDR' + struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + struct.pack('>I', 13) + body + struct.pack('>I', zlib.crc32(body))


def main():
    c8, g4, m2 = raster(colour8), raster(grey4), raster(mono)
    write('bmp1.bmp', bmp_indexed(m2, [(0, 0, 0), (255, 255, 255)], 1))
    write('bmp4.bmp', bmp_indexed(c8, COLOURS8, 4))
    write('bmp8.bmp', bmp_indexed(c8, COLOURS8, 8))
    write('bmp8_core.bmp', bmp_indexed(c8, COLOURS8, 8, core=True))
    write('bmp16_555.bmp', bmp_packed(c8, 16))
    write('bmp16_565.bmp', bmp_packed(c8, 16, [0xF800, 0x07E0, 0x001F]))
    write('bmp24.bmp', bmp_24(c8))
    write('bmp24_topdown.bmp', bmp_24(c8, top_down=True))
    write('bmp32.bmp', bmp_packed(c8, 32))
    write('bmp32_bitfields.bmp', bmp_packed(c8, 32, [0xFF, 0xFF00, 0xFF0000]))
    write('bmp_rle8.bmp', bmp_rle(c8, COLOURS8, 8))
    write('bmp_rle4.bmp', bmp_rle(c8, COLOURS8, 4))
    # alpha 0 on the left column, 128 on the right column, opaque elsewhere
    edge_alpha = lambda x, y: 0 if x == 0 else 128 if x == W - 1 else 255
    write('bmp32_v5_alpha.bmp', bmp_packed(c8, 32, [0xFF0000, 0xFF00, 0xFF, 0xFF000000], size=124,
                                           alpha=edge_alpha))

    convert(c8, 'PNG8:png_palette.png')
    convert(g4, 'png_grey.png', '-colorspace', 'gray', '-define', 'png:color-type=0', '-define', 'png:bit-depth=8')
    convert(g4, 'png_grey2.png', '-colorspace', 'gray', '-define', 'png:color-type=0', '-define', 'png:bit-depth=2')
    convert(g4, 'png_grey16.png', '-colorspace', 'gray', '-depth', '16', '-define', 'png:color-type=0',
            '-define', 'png:bit-depth=16')
    convert(m2, 'png_grey1.png', '-colorspace', 'gray', '-define', 'png:color-type=0', '-define', 'png:bit-depth=1')
    convert(g4, 'png_grey_alpha.png', '-colorspace', 'gray', '-define', 'png:color-type=4', alpha=edge_alpha)
    convert(c8, 'PNG24:png_rgb.png')
    convert(c8, 'png_rgb16.png', '-depth', '16', '-define', 'png:color-type=2', '-define', 'png:bit-depth=16')
    convert(c8, 'PNG8:png_palette_trns.png', alpha=lambda x, y: 0 if x == 0 else 255)
    convert(c8, 'PNG32:png_rgba.png', alpha=edge_alpha)
    convert(c8, 'PNG24:png_interlaced.png', '-interlace', 'PNG')

    convert(c8, 'tif_none.tif', '-type', 'TrueColor', '-compress', 'none')
    convert(c8, 'tif_lzw.tiff', '-compress', 'lzw')
    convert(c8, 'tif_deflate.tif', '-type', 'TrueColor', '-compress', 'zip')
    convert(c8, 'tif_rgba.tif', '-type', 'TrueColorAlpha', '-compress', 'lzw', alpha=edge_alpha)
    convert(g4, 'tif_grey.tif', '-colorspace', 'gray', '-compress', 'none')

    jb = raster(blocks, 32, 16)
    convert(jb, 'jpeg_baseline.jpg', '-quality', '95', '-sampling-factor', '1x1')
    convert(jb, 'jpeg_progressive.jpeg', '-quality', '95', '-sampling-factor', '1x1', '-interlace', 'JPEG')
    convert(raster(grey_blocks, 32, 16), 'jpeg_grey.jpg', '-quality', '95', '-colorspace', 'gray')
    convert(jb, 'jpeg_cmyk.jpg', '-quality', '95', '-sampling-factor', '1x1', '-colorspace', 'cmyk')

    write('huge_20000.png', png_header_only(20000, 20000))

    convert(c8, 'PNG32:/tmp/entry.png')
    with open('/tmp/entry.png', 'rb') as f:
        png_entry = f.read()
    small = raster(colour8, 4, 4)
    opaque = lambda x, y: 255
    write('ico_dib32.ico', ico([(4, 4, 32, icon_dib_32(small, opaque)), (W, H, 32, icon_dib_32(c8, opaque))]))
    write('ico_dib8_mask.ico', ico([(W, H, 8, icon_dib_8(c8, COLOURS8, lambda x, y: x == 0))]))
    write('ico_png.ico', ico([(W, H, 32, png_entry), (4, 4, 32, icon_dib_32(small, opaque))]))


if __name__ == '__main__':
    main()
