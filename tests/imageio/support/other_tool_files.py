"""Image files written the way other tools write them, for the tests of the image layer and the viewer.

Run with Debian's python3 (python3-nibabel, python3-pydicom). One command per call:

  scaled OUT SLOPE INTER          int16 NIfTI with scl_slope/scl_inter set (SPM style); stored value of voxel
                                  (x, y, z) is x + 10*y + 100*z - 300
  patch SRC DST FIELD=VALUE...    copy of a NIfTI file with header fields replaced (nan and inf allowed;
                                  a list value is comma-separated)
  reorient SRC DST CODES          the same image stored in another axis order (e.g. PIR): same voxels at
                                  the same world positions
  series FOLDER SLICES ROWS COLS  an extension-less DICOM series made from pydicom's MR_small.dcm, named like
         SPACING THICKNESS        a scanner's files (IM0001, ...); voxel (c, r, s) holds c + 10*r + 100*s.
         [KEY=VALUE...]           Options: prefix=IMB (file names), offset=N (added to every stored value),
                                  skip=S (slice S left out, as when a file is lost), tilt=DEG (gantry tilt:
                                  each slice moved along the column direction), slope=A,B (a CT with rescale
                                  slope A and intercept B), nometa=1 (explicit VR, no preamble, no meta header)
  labels SRC OUT VALUES           an int32 label map on the grid of SRC (same affine); voxel (x, y, z) holds
                                  VALUES[x % n] (comma-separated), as FreeSurfer-style maps hold 17, 41, ...
  placement A B                   exits 1 unless nibabel gives A and B the same sform and qform (codes and
                                  matrices) and the same best affine
  dicom-values SRC OUT            the values pydicom reads from the DICOM file SRC (modality LUT applied; a dose
                                  grid times its Dose Grid Scaling) as a float32 NIfTI, columns x rows x frames
  dicom-patch SRC OUT KEY=VALUE... a copy of the DICOM file SRC written by pydicom with elements set by keyword
                                  (an integer value for US elements, "a\\b" for several values)
  dicom-tags SRC OUT              what pydicom reads from the DICOM file SRC, one line each: its transfer syntax,
                                  Modality, Series Instance UID, Number of Frames and whether it holds pixel data
                                  ("" for an absent element, 1 or 0)
  vector OUT COMPONENTS           a 5-D float NIfTI (6 x 7 x 5 x 1 x COMPONENTS, intent vector); component c of
                                  voxel (x, y, z) holds x + 10*y + 100*z + 1000*c
  oblique4d OUT                   a 4-D float NIfTI (6 x 7 x 5 x 3) on an oblique grid (turned 20 degrees about z
                                  and 10 about x); voxel (x, y, z, t) holds x + 10*y + 100*z + 1000*t
  rgb OUT                         an RGB24 NIfTI (6 x 7 x 5); voxel (x, y, z) is (x, 10*y, 100*z % 256)
  series-nifti FOLDER OUT         the series of FOLDER written as NIfTI by nibabel on the series' own grid
  twod OUT                        a 2-D float NIfTI (7 x 5) with an identity affine; voxel (x, y) = x + 10*y
  values SRC OUT                  the values nibabel reads from SRC (scaling applied) as a float32 NIfTI
  endian SRC OUT ORDER VERSION    SRC written as NIfTI-VERSION (1 or 2) in byte order ORDER ("<" or ">")
  volume SRC OUT T                volume T of a 4-D file as a 3-D file with the same affine
"""
import gzip
import io
import os
import sys

import nibabel as nib
import numpy as np
import pydicom

PYDICOM_FILES = "/usr/lib/python3/dist-packages/pydicom/data/test_files"


def read_bytes(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as f:
        return f.read()


def write_bytes(path, data):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "wb") as f:
        f.write(data)


def coded(shape):
    idx = np.indices(shape)
    value = idx[0] + 10 * idx[1]
    if len(shape) > 2:
        value = value + 100 * idx[2]
    return value


def scaled(out, slope, inter):
    stored = (coded((6, 7, 5)) - 300).astype(np.int16)
    img = nib.Nifti1Image(stored, np.diag([1.5, 1.5, 2.0, 1.0]))
    img.header.set_data_dtype(np.int16)
    img.header.set_slope_inter(float(slope), float(inter))
    # Keep the stored integers exactly: no rescaling of the array on save.
    img = nib.Nifti1Image(stored, img.affine, img.header)
    img.header.set_slope_inter(float(slope), float(inter))
    nib.save(img, out)


def parse_value(text):
    parts = [float(p) for p in text.split(",")]
    return parts if len(parts) > 1 else parts[0]


def patch(src, dst, fields):
    header = nib.load(src).header.copy()
    for field in fields:
        name, value = field.split("=", 1)
        header[name] = parse_value(value)
    raw = read_bytes(src)
    buffer = io.BytesIO()
    header.write_to(buffer)
    head = buffer.getvalue()
    write_bytes(dst, head + raw[len(head):])


def reorient(src, dst, codes):
    img = nib.load(src)
    now = nib.orientations.io_orientation(img.affine)
    wanted = nib.orientations.axcodes2ornt(tuple(codes))
    moved = img.as_reoriented(nib.orientations.ornt_transform(now, wanted))
    nib.save(moved, dst)


def series(folder, slices, rows, cols, spacing, thickness, options):
    template = pydicom.dcmread(os.path.join(PYDICOM_FILES, "MR_small.dcm"))
    os.makedirs(folder, exist_ok=True)
    series_uid = pydicom.uid.generate_uid()
    position = [float(v) for v in template.ImagePositionPatient]
    orientation = [float(v) for v in template.ImageOrientationPatient]
    normal = np.cross(orientation[:3], orientation[3:])
    column = np.array(orientation[3:])
    prefix = options.get("prefix", "IM")
    offset = int(options.get("offset", "0"))
    skip = int(options.get("skip", "-1"))
    shear = np.tan(np.radians(float(options.get("tilt", "0"))))
    # Written in reverse order so that file order and slice order differ, as on a scanner's disk.
    for s in reversed(range(slices)):
        if s == skip:
            continue
        ds = template.copy()
        ds.Rows = rows
        ds.Columns = cols
        ds.PixelSpacing = [spacing, spacing]
        ds.SliceThickness = thickness
        ds.SpacingBetweenSlices = thickness
        ds.ImagePositionPatient = [position[i] + s * thickness * (normal[i] + shear * column[i]) for i in range(3)]
        if shear:
            ds.GantryDetectorTilt = float(options["tilt"])
        ds.InstanceNumber = s + 1
        ds.SeriesInstanceUID = series_uid
        ds.SOPInstanceUID = pydicom.uid.generate_uid()
        ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
        pixels = (coded((cols, rows, slices))[:, :, s].T + offset).astype(np.int16)  # rows x columns
        ds.PixelData = pixels.tobytes()
        if "slope" in options:
            slope, intercept = options["slope"].split(",")
            ds.Modality = "CT"
            ds.RescaleSlope = slope
            ds.RescaleIntercept = intercept
            ds.RescaleType = "HU"
        name = os.path.join(folder, "%s%04d" % (prefix, s + 1))
        if options.get("nometa") == "1":
            # As old archives store them: the data set alone, explicit VR little endian.
            del ds.file_meta
            ds.preamble = None
            ds.is_little_endian = True
            ds.is_implicit_VR = False
            ds.save_as(name, write_like_original=True)
        else:
            ds.save_as(name, write_like_original=False)


def labels(src, out, values):
    img = nib.load(src)
    codes = np.array([int(v) for v in values.split(",")], dtype=np.int32)
    x = np.indices(img.shape[:3])[0]
    nib.save(nib.Nifti1Image(codes[x % len(codes)], img.affine), out)


def placement(a, b):
    ha, hb = nib.load(a).header, nib.load(b).header
    problems = []
    for code in ("sform_code", "qform_code"):
        if int(ha[code]) != int(hb[code]):
            problems.append("%s %d and %d" % (code, int(ha[code]), int(hb[code])))
    for name, fa, fb in (("sform", ha.get_sform(), hb.get_sform()), ("qform", ha.get_qform(), hb.get_qform()),
                         ("best affine", ha.get_best_affine(), hb.get_best_affine())):
        if not np.allclose(fa, fb, atol=1e-4):
            problems.append("%s\n%s\nand\n%s" % (name, fa, fb))
    if problems:
        sys.exit("\n".join(problems))


def dicom_values(src, out):
    ds = pydicom.dcmread(src)
    values = pydicom.pixel_data_handlers.util.apply_modality_lut(ds.pixel_array, ds)
    if ds.get("Modality") == "RTDOSE" and "DoseGridScaling" in ds:
        values = values * float(ds.DoseGridScaling)  # dose in Gy: stored value times Dose Grid Scaling
    values = values.astype(np.float32)
    if values.ndim == 2:
        values = values[np.newaxis]
    nib.save(nib.Nifti1Image(np.transpose(values, (2, 1, 0)), np.eye(4)), out)


def dicom_patch(src, out, fields):
    ds = pydicom.dcmread(src)
    for field in fields:
        name, value = field.split("=", 1)
        if pydicom.datadict.dictionary_VR(pydicom.datadict.tag_for_keyword(name)) == "US":
            value = int(value)
        elif "\\" in value:
            value = value.split("\\")
        setattr(ds, name, value)
    ds.save_as(out, write_like_original=True)


def dicom_tags(src, out):
    ds = pydicom.dcmread(src, force=True)
    meta = getattr(ds, "file_meta", None)
    syntax = str(meta.get("TransferSyntaxUID", "")) if meta is not None else ""
    lines = [syntax, str(ds.get("Modality", "")), str(ds.get("SeriesInstanceUID", "")),
             str(ds.get("NumberOfFrames", "")), "1" if "PixelData" in ds else "0"]
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


def vector(out, components):
    idx = np.indices((6, 7, 5, 1, int(components)))
    data = (idx[0] + 10 * idx[1] + 100 * idx[2] + 1000 * idx[4]).astype(np.float32)
    img = nib.Nifti1Image(data, np.diag([1.5, 1.5, 2.0, 1.0]))
    img.header.set_intent("vector")
    nib.save(img, out)


def oblique4d(out):
    a, b = np.radians(20.0), np.radians(10.0)
    about_z = np.array([[np.cos(a), -np.sin(a), 0], [np.sin(a), np.cos(a), 0], [0, 0, 1]])
    about_x = np.array([[1, 0, 0], [0, np.cos(b), -np.sin(b)], [0, np.sin(b), np.cos(b)]])
    affine = np.eye(4)
    affine[:3, :3] = about_z @ about_x @ np.diag([1.5, 1.5, 2.0])
    affine[:3, 3] = [-10, 20, 5]
    idx = np.indices((6, 7, 5, 3))
    data = (idx[0] + 10 * idx[1] + 100 * idx[2] + 1000 * idx[3]).astype(np.float32)
    nib.save(nib.Nifti1Image(data, affine), out)


def rgb(out):
    idx = np.indices((6, 7, 5))
    data = np.zeros((6, 7, 5), dtype=[("R", "u1"), ("G", "u1"), ("B", "u1")])
    data["R"], data["G"], data["B"] = idx[0], 10 * idx[1], (100 * idx[2]) % 256
    nib.save(nib.Nifti1Image(data, np.diag([1.5, 1.5, 2.0, 1.0])), out)


def series_nifti(folder, out):
    files = [pydicom.dcmread(os.path.join(folder, name)) for name in sorted(os.listdir(folder))]
    files.sort(key=lambda d: int(d.InstanceNumber))
    first = files[0]
    row = np.array([float(v) for v in first.ImageOrientationPatient[:3]])
    column = np.array([float(v) for v in first.ImageOrientationPatient[3:]])
    origin = np.array([float(v) for v in first.ImagePositionPatient])
    step = (np.array([float(v) for v in files[1].ImagePositionPatient]) - origin) if len(files) > 1 else np.cross(row, column)
    dr, dc = (float(v) for v in first.PixelSpacing)
    lps = np.eye(4)
    lps[:3, 0] = row * dc
    lps[:3, 1] = column * dr
    lps[:3, 2] = step
    lps[:3, 3] = origin
    ras = np.diag([-1.0, -1.0, 1.0, 1.0]) @ lps
    volume = np.stack([d.pixel_array.T for d in files], axis=2).astype(np.int16)  # columns x rows x slices
    nib.save(nib.Nifti1Image(volume, ras), out)


def twod(out):
    nib.save(nib.Nifti1Image(coded((7, 5)).astype(np.float32), np.eye(4)), out)


def values(src, out):
    img = nib.load(src)
    nib.save(nib.Nifti1Image(img.get_fdata(dtype=np.float32), img.affine), out)


def endian(src, out, order, version):
    img = nib.load(src)
    kind = nib.Nifti2Image if version == "2" else nib.Nifti1Image
    header = (nib.Nifti2Header if version == "2" else nib.Nifti1Header)(endianness=order)
    header.set_data_dtype(img.get_data_dtype().newbyteorder("="))
    nib.save(kind(np.asanyarray(img.dataobj), img.affine, header), out)


def volume(src, out, t):
    img = nib.load(src)
    nib.save(nib.Nifti1Image(np.asanyarray(img.dataobj)[..., int(t)], img.affine), out)


def main(argv):
    command = argv[1]
    if command == "scaled":
        scaled(argv[2], argv[3], argv[4])
    elif command == "patch":
        patch(argv[2], argv[3], argv[4:])
    elif command == "reorient":
        reorient(argv[2], argv[3], argv[4])
    elif command == "series":
        options = dict(option.split("=", 1) for option in argv[8:])
        series(argv[2], int(argv[3]), int(argv[4]), int(argv[5]), float(argv[6]), float(argv[7]), options)
    elif command == "labels":
        labels(argv[2], argv[3], argv[4])
    elif command == "placement":
        placement(argv[2], argv[3])
    elif command == "dicom-values":
        dicom_values(argv[2], argv[3])
    elif command == "dicom-patch":
        dicom_patch(argv[2], argv[3], argv[4:])
    elif command == "dicom-tags":
        dicom_tags(argv[2], argv[3])
    elif command == "vector":
        vector(argv[2], argv[3])
    elif command == "oblique4d":
        oblique4d(argv[2])
    elif command == "rgb":
        rgb(argv[2])
    elif command == "series-nifti":
        series_nifti(argv[2], argv[3])
    elif command == "twod":
        twod(argv[2])
    elif command == "values":
        values(argv[2], argv[3])
    elif command == "volume":
        volume(argv[2], argv[3], argv[4])
    elif command == "endian":
        endian(argv[2], argv[3], argv[4], argv[5])
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
