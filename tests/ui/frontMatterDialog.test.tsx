import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FrontMatterDialog } from '../../ui/editor/frontMatter/FrontMatterDialog';
import { serializeFrontMatter, type FrontMatterData, type FrontMatterFieldValue } from '../../ui/editor/frontMatter/frontMatter';

afterEach(cleanup);

const dataOf = (...pairs: [string, FrontMatterFieldValue][]): FrontMatterData => new Map(pairs);

function openDialog(data: FrontMatterData) {
  const onSave = vi.fn<(saved: FrontMatterData) => void>();
  const onCancel = vi.fn();
  const view = render(<FrontMatterDialog data={data} onSave={onSave} onCancel={onCancel} />);
  return { onSave, onCancel, view };
}

const keyInputs = () => screen.queryAllByPlaceholderText('Key') as HTMLInputElement[];
const valueInputs = () => screen.queryAllByPlaceholderText('Value') as HTMLInputElement[];
const rawArea = () => screen.getByRole('textbox') as HTMLTextAreaElement;
const click = (name: string) => fireEvent.click(screen.getByRole('button', { name }));
const type = (input: HTMLElement, value: string) => fireEvent.change(input, { target: { value } });
const savedEntries = (onSave: ReturnType<typeof openDialog>['onSave']) => [...onSave.mock.calls[0][0]];

function addRow(key: string, value: string) {
  click('+ 添加字段');
  type(keyInputs().at(-1)!, key);
  type(valueInputs().at(-1)!, value);
}

describe('FrontMatterDialog form mode', () => {
  it('shows one row per entry with the value as plain text', () => {
    openDialog(dataOf(['title', 'a: b'], ['n', 1.5], ['ok', true], ['none', null], ['tags', [1, 'x', null]], ['empty', []]));
    expect(keyInputs().map((input) => input.value)).toEqual(['title', 'n', 'ok', 'none', 'tags', 'empty']);
    expect(valueInputs().map((input) => input.value)).toEqual(['a: b', '1.5', 'true', '', '[1, x, null]', '[]']);
  });

  it.each<[string, string, FrontMatterFieldValue]>([
    ['an integer', ' -42 ', -42],
    ['leading zeros', '007', 7],
    ['a decimal stays text', '1.5', '1.5'],
    ['null stays text', 'null', 'null'],
    ['a quoted value keeps its quotes', '"x"', '"x"'],
    ['a boolean', 'false', false],
    ['a list of texts', '[1, two , 3.5]', ['1', 'two', '3.5']],
    ['the empty list', '[]', []],
    ['a trimmed text', '  hello world  ', 'hello world'],
    ['nothing', '   ', ''],
  ])('saves %s', (_case, typed, value) => {
    const { onSave } = openDialog(new Map());
    addRow('k', typed);
    click('保存');
    expect(savedEntries(onSave)).toStrictEqual([['k', value]]);
  });

  it('writes decimals and list items back as quoted texts and null as nothing', () => {
    const { onSave } = openDialog(dataOf(['n', 1.5], ['l', [1, 2]], ['z', null], ['i', 3]));
    click('保存');
    expect(serializeFrontMatter(onSave.mock.calls[0][0], '')).toBe('---\nn: "1.5"\nl: ["1", "2"]\nz: \ni: 3\n---\n');
  });

  it('drops rows without a key, keeps keys as typed and lets a later row win', () => {
    const { onSave } = openDialog(dataOf(['a', 'first'], ['b', 'kept']));
    addRow('   ', 'dropped');
    addRow(' c ', 'spaced');
    addRow('a', 'second');
    click('保存');
    expect(savedEntries(onSave)).toStrictEqual([
      ['a', 'second'],
      ['b', 'kept'],
      [' c ', 'spaced'],
    ]);
  });

  it('removes the row whose X is pressed', () => {
    const { onSave } = openDialog(dataOf(['a', 1], ['b', 2], ['c', 3]));
    const row = keyInputs()[1].parentElement!;
    fireEvent.click(within(row).getByRole('button'));
    expect(keyInputs().map((input) => input.value)).toEqual(['a', 'c']);
    click('保存');
    expect(savedEntries(onSave)).toStrictEqual([
      ['a', 1],
      ['c', 3],
    ]);
  });
});

describe('FrontMatterDialog raw mode', () => {
  const toRaw = () => click('原始 YAML');

  it('holds the key lines alone and switches back under its other label', () => {
    openDialog(dataOf(['title', 'a: b'], ['tags', ['x', 'y']]));
    toRaw();
    expect(rawArea().value).toBe('title: "a: b"\ntags: [x, y]');
    expect(rawArea().getAttribute('spellcheck')).toBe('false');
    click('表单模式');
    expect(keyInputs()).toHaveLength(2);
  });

  it.each<[string, string, [string, FrontMatterFieldValue][] | null]>([
    ['key lines', 'a: 1\nb: [x, "y"]\n# note', [['a', 1], ['b', ['x', 'y']]]],
    ['CRLF line ends', 'a: 1\r\nb: 2', [['a', 1], ['b', 2]]],
    ['one line without a colon', 'no colon', []],
    ['an empty text', '', null],
    ['a blank text', '  \n  ', null],
    ['a first line of dashes', '---\na: 1', null],
  ])('saves %s', (_case, raw, expected) => {
    const { onSave } = openDialog(dataOf(['old', 1]));
    toRaw();
    type(rawArea(), raw);
    click('保存');
    if (expected === null) {
      expect(onSave).not.toHaveBeenCalled();
      expect(screen.getByRole('dialog')).toBeTruthy();
    } else {
      expect(savedEntries(onSave)).toStrictEqual(expected);
    }
  });

  it('saves the copy of the mode shown, without the edits of the other', () => {
    const { onSave } = openDialog(dataOf(['a', 1]));
    type(valueInputs()[0], 'form edit');
    toRaw();
    expect(rawArea().value).toBe('a: 1');
    type(rawArea(), 'a: raw edit');
    click('表单模式');
    expect(valueInputs()[0].value).toBe('form edit');
    click('保存');
    expect(savedEntries(onSave)).toStrictEqual([['a', 'form edit']]);
  });
});

describe('FrontMatterDialog closing', () => {
  const backdrop = () => screen.getByRole('dialog').parentElement!;

  it('cancels with its button and with a click on the backdrop', () => {
    const { onCancel, onSave } = openDialog(dataOf(['a', 1]));
    click('取消');
    fireEvent.mouseDown(backdrop());
    fireEvent.click(backdrop());
    expect(onCancel).toHaveBeenCalledTimes(2);
    expect(onSave).not.toHaveBeenCalled();
  });

  it('stays open for clicks inside the box, Escape, and a drag that ends outside', () => {
    const { onCancel } = openDialog(dataOf(['a', 1]));
    fireEvent.mouseDown(screen.getByRole('dialog'));
    fireEvent.click(screen.getByRole('dialog'));
    fireEvent.keyDown(keyInputs()[0], { key: 'Escape' });
    fireEvent.keyDown(document, { key: 'Escape' });
    fireEvent.mouseDown(keyInputs()[0]);
    fireEvent.click(backdrop());
    expect(onCancel).not.toHaveBeenCalled();
  });

  it('is titled and labelled in Chinese whatever the language', () => {
    openDialog(dataOf(['a', 1]));
    expect(screen.getByRole('dialog', { name: '编辑 Front Matter' })).toBeTruthy();
    expect(screen.getAllByRole('button').map((button) => button.textContent)).toEqual(['原始 YAML', '', '+ 添加字段', '取消', '保存']);
  });
});
