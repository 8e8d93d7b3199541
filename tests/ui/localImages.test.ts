// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { documentFolder, localImageAddress } from '../../ui/editor/images/localImages';

describe('localImageAddress', () => {
  it.each([
    ['photo.png', '/home/ann/notes', 'norvane://localhost/local-file/%2Fhome%2Fann%2Fnotes%2Fphoto.png'],
    ['.assets/my%20shot.png', '/home/ann/notes/', 'norvane://localhost/local-file/%2Fhome%2Fann%2Fnotes%2F.assets%2Fmy%20shot.png'],
    ['../pics/a b#x.png', '/n', 'norvane://localhost/local-file/%2Fn%2F..%2Fpics%2Fa%20b'],
    ['/srv/pics/ä?.png', '/n', 'norvane://localhost/local-file/%2Fsrv%2Fpics%2F%C3%A4'],
    ['/srv/50%.png', '/n', 'norvane://localhost/local-file/%2Fsrv%2F50%25.png'],
    ['map.png', '.', 'norvane://localhost/local-file/.%2Fmap.png'],
    ['map.png', '/', 'norvane://localhost/local-file/%2Fmap.png'],
    ['map.png', '', null],
    ['https://example.com/a.png', '/n', null],
    ['data:image/png;base64,AAAA', '/n', null],
    ['norvane://localhost/local-file/etc/passwd', '/n', null],
    ['//example.com/a.png', '/n', null],
    ['', '/n', null],
  ])('%s from %s', (src, folder, address) => {
    expect(localImageAddress(src, folder)).toBe(address);
  });
});

describe('documentFolder', () => {
  it.each([
    ['/home/ann/notes/trip.md', '/home/ann', '/home/ann/notes'],
    ['/trip.md', '/home/ann', '/'],
    [null, '/home/ann', '/home/ann'],
    ['./trip.md', '.', '.'],
  ])('%s', (file, currentDir, folder) => {
    expect(documentFolder(file, currentDir)).toBe(folder);
  });
});
