import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FrontMatterPanel, FrontMatterValue } from '../../ui/editor/frontMatter/FrontMatterPanel';
import type { FrontMatterFieldValue } from '../../ui/editor/frontMatter/frontMatter';

afterEach(cleanup);

describe('FrontMatterPanel', () => {
  it('shows nothing for a block without entries', () => {
    const { container } = render(<FrontMatterPanel data={new Map()} onEdit={() => {}} />);
    expect(container.innerHTML).toBe('');
  });

  it('starts expanded, collapses and expands again, and asks for the dialog', () => {
    const onEdit = vi.fn();
    const data = new Map<string, FrontMatterFieldValue>([
      ['title', 'Hello'],
      ['draft', true],
    ]);
    const { container } = render(<FrontMatterPanel data={data} onEdit={onEdit} />);
    const toggle = screen.getByRole('button', { name: /^Front Matter\s*\(2\)$/ });
    expect(toggle.getAttribute('aria-expanded')).toBe('true');
    expect(screen.getByText('title')).toBeTruthy();
    expect(screen.getByText('Hello')).toBeTruthy();
    expect(container.firstElementChild!.className).toContain('py-3');

    fireEvent.click(toggle);
    expect(toggle.getAttribute('aria-expanded')).toBe('false');
    expect(screen.queryByText('Hello')).toBeNull();
    expect(container.firstElementChild!.className).toContain('py-2');

    fireEvent.click(toggle);
    expect(screen.getByText('Hello')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: '编辑 Front Matter' }));
    expect(onEdit).toHaveBeenCalledOnce();
  });
});

describe('FrontMatterValue', () => {
  const shown = (value: FrontMatterFieldValue) => render(<FrontMatterValue value={value} />).container;

  it('shows a list as one pill per item', () => {
    const pills = [...shown([1, 'two', null, false]).querySelectorAll('.rounded-full')];
    expect(pills.map((pill) => pill.textContent)).toEqual(['1', 'two', 'null', 'false']);
  });

  it.each<[FrontMatterFieldValue, string, string]>([
    [true, 'true', 'text-green-700'],
    [false, 'false', 'text-destructive'],
    [null, 'null', 'italic'],
    [1e21, '1000000000000000000000', ''],
    ['a: b', 'a: b', ''],
  ])('shows %j as %s', (value, text, colourClass) => {
    const element = shown(value).firstElementChild!;
    expect(element.textContent).toBe(text);
    if (colourClass) expect(element.className.split(' ')).toContain(colourClass);
  });
});
