// Small PDFs written by hand: one page per label, each showing its label in
// large Helvetica, and optionally a filler stream that no page uses, to make
// a file of a given size.

// Builds the file from its objects, with the cross-reference table pdf.js reads.
function assemble(objects) {
  const chunks = [Buffer.from('%PDF-1.4\n%\xE2\xE3\xCF\xD3\n', 'latin1')];
  let length = chunks[0].length;
  const offsets = [];
  objects.forEach((body, i) => {
    offsets.push(length);
    const head = Buffer.from(`${i + 1} 0 obj\n`, 'latin1');
    const tail = Buffer.from('\nendobj\n', 'latin1');
    const piece = Buffer.concat([head, Buffer.isBuffer(body) ? body : Buffer.from(body, 'latin1'), tail]);
    chunks.push(piece);
    length += piece.length;
  });
  const xref = [`xref\n0 ${objects.length + 1}\n`, '0000000000 65535 f \n', ...offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`)];
  chunks.push(Buffer.from(`${xref.join('')}trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${length}\n%%EOF\n`, 'latin1'));
  return Buffer.concat(chunks);
}

function stream(bytes) {
  return Buffer.concat([Buffer.from(`<< /Length ${bytes.length} >>\nstream\n`, 'latin1'), bytes, Buffer.from('\nendstream', 'latin1')]);
}

// `labels`: the text of each page; `fillerBytes`: the size of the unused stream.
export function makePdf(labels, { fillerBytes = 0, width = 612, height = 792 } = {}) {
  const fontId = 3;
  const firstPage = 4 + (fillerBytes > 0 ? 1 : 0);
  const pageIds = labels.map((_, i) => firstPage + 2 * i);
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    `<< /Type /Pages /Kids [${pageIds.map((id) => `${id} 0 R`).join(' ')}] /Count ${labels.length} >>`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  if (fillerBytes > 0) {
    const filler = Buffer.alloc(fillerBytes);
    // Bytes that do not compress, as a scanned page's would not.
    let seed = 12345;
    for (let i = 0; i < fillerBytes; i += 1) {
      seed = (seed * 1103515245 + 12345) >>> 0;
      filler[i] = seed >>> 24;
    }
    objects.push(stream(filler));
  }
  labels.forEach((label, i) => {
    objects.push(
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${width} ${height}] /Resources << /Font << /F1 ${fontId} 0 R >> >> /Contents ${pageIds[i] + 1} 0 R >>`,
    );
    objects.push(stream(Buffer.from(`BT /F1 48 Tf 72 ${height - 144} Td (${label}) Tj ET`, 'latin1')));
  });
  return assemble(objects);
}
